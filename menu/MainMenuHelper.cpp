/*
 * Runs the menu's checks once at start and then keeps watching the network while enabled. Start
 * hands the player's id and display name to the crash reporter, tests the connection and then
 * looks at the disconnect reason held in GameSettings. That reason is shared state: it is set back
 * to None as soon as it has been handled, so coming back to the menu does not repeat the message.
 */
#include "menu/MainMenuHelper.h"

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/InternetConnectivityChecker.h"
#include "core/ScriptTerms.h"
#include "core/events/EventNetworkStatusChange.h"
#include "menu/InfoBoxPopup.h"
#include "menu/InternetProblemUI.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Localization.h"
#include "platform/services/Services.h"
#include "tutorial/TutorialController.h"

namespace {

std::string Translate(const char* term) { return platform::services::Localization::Translate(term); }

}  // namespace

void MainMenuHelper::Start() {
    platform::services::CrashReporter::SetUserIdentifier(PlayerService::Data::BackendDataManager::LocalPlayerBackendID());
    platform::services::CrashReporter::SetUserName(PlayerService::Local::BackendLocalLayer::Instance()->DisplayName());
    if (!InternetConnectivityChecker::Instance()->IsInternetConnectionAvailable()) InternetProblemUI::Instance()->ActivateCanvas();
    CheckIfDisconnectedUnusually();
}

void MainMenuHelper::OnEnable() {
    EventManager::RegisterHandler<EventNetworkStatusChange, &MainMenuHelper::OnNetworkStatusChange>(this);
}

void MainMenuHelper::OnDisable() {
    EventManager::UnregisterHandler<EventNetworkStatusChange>(this, &MainMenuHelper::OnNetworkStatusChange);
}

void MainMenuHelper::OnNetworkStatusChange(EventNetworkStatusChange& message) {
    // Every status other than NetVerified raises the overlay; a return to NetVerified does nothing
    // here.
    if (message.Status() != ReachabilityStatus::NetVerified) InternetProblemUI::Instance()->ActivateCanvas();
}

void MainMenuHelper::CheckIfDisconnectedUnusually() {
    // The running tutorial's steps own the screen.
    if (TorvexTutorial::TutorialController::Instance()->IsInTutorial()) return;
    // A reference rather than a copy, so assigning None below clears the stored setting itself.
    DisconnectReason& reason = GameSettings::CurrentDisconnectReason();
    if (reason == DisconnectReason::Ping) {
        platform::services::Services::EngineAnalytics().CustomEvent("PingDisconnect", {});
        InfoBoxPopup::Instance()->Show("", Translate(ScriptTerms::InGame_General::PingDisconnectExplanation));
        reason = DisconnectReason::None;
    } else if (reason == DisconnectReason::Disconnect) {
        platform::services::Services::EngineAnalytics().CustomEvent("NetworkDisconnect", {});
        reason = DisconnectReason::None;
    }
    // Both branches above leave None behind, so at most one reason is handled per call. This one
    // shows a message but sends no analytics event.
    if (reason == DisconnectReason::SafecheckExit) {
        InfoBoxPopup::Instance()->Show(Translate(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::Error),
                                       Translate(ScriptTerms::MainMenu_Information_RoomEnter::ErrorOccured));
        reason = DisconnectReason::None;
    }
}
