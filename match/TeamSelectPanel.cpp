/*
 * Presses a team button for the player once the match screen's team selection appears. Update
 * watches for the flag turning on and calls OnShown, which picks a path by game mode and lobby
 * state. Each path ends in a click routine that waits briefly and then calls the match screen's
 * own button action, so joining runs through the same code as a tap.
 */
#include "match/TeamSelectPanel.h"

#include "core/GameEnums.h"
#include "hud/RoomUI.h"
#include "match/EloSettings.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

GameModeTypes SelectedType() {
    return Settings<GameModeSettings>::IsLoaded() ? Settings<GameModeSettings>::Instance().SelectedGameModeType()
                                                   : GameModeTypes::TDM;
}

// Accepts both kinds of reference the panel holds: a game object is switched off directly, a
// component through the object it sits on. An unset reference is ignored.
void Hide(engine::Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<engine::GameObject*>(object)) {
        go->SetActive(false);
    } else if (auto* component = dynamic_cast<engine::Component*>(object)) {
        component->GetGameObject()->SetActive(false);
    }
}

}  // namespace

void TeamSelectPanel::Update() {
    const RoomUI* screen = RoomController::Instance()->ru.Get();
    const bool shown = screen && screen->TeamSelectionPanelShown();
    // Only the change from hidden to shown counts; without the remembered state a new press would
    // start on every frame the panel is up.
    if (shown && !m_wasShown) OnShown();
    m_wasShown = shown;
}

void TeamSelectPanel::OnShown() {
    const GameModeTypes type = SelectedType();
    if (type == GameModeTypes::FFA || type == GameModeTypes::TUTORIAL) {
        Hide(_backGroundImage.Get());
        Hide(_button_CT.Get());
        Hide(_button_T.Get());
        Hide(_disabledImage_CT.Get());
        Hide(_disabledImage_T.Get());
        // The training mode joins its team itself.
        if (type == GameModeTypes::FFA) StartRoutine(ClickCTButton());
        return;
    }
    if (Settings<NetworkLobbySettings>::IsLoaded() && Settings<NetworkLobbySettings>::Instance().IsLobbyPlayer) {
        // Anything but Blue presses the Red button, including None when the Elo settings are not
        // loaded.
        const PlayerTeam team = Settings<EloSettings>::IsLoaded()
                                    ? Settings<EloSettings>::Instance().GetMyTeamByElo(GameNetworkManager::Instance().LocalPlayerID())
                                    : PlayerTeam::None;
        StartRoutine(team == PlayerTeam::BlueTeam ? ClickCTButton() : ClickTButton());
        return;
    }
    StartRoutine(SelectTeam());
}

// The mode is asked only after the wait. The click routine then waits again, so this path presses
// after about 0.2 s (twice 0.1), the others after about 0.1 s.
engine::Routine TeamSelectPanel::SelectTeam() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(kPressDelay);
    GameModeBase* mode = InGameController::Instance()->CurrentGameMode();
    if (mode && mode->IsCounterTeamSelectable()) {
        StartRoutine(ClickCTButton());
    } else {
        StartRoutine(ClickTButton());
    }
}

// A press runs the button's action as a tap would, visible or not.
engine::Routine TeamSelectPanel::ClickCTButton() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(kPressDelay);
    RoomController::Instance()->ru->Click_PauseMenu_CounterButton();
}

engine::Routine TeamSelectPanel::ClickTButton() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(kPressDelay);
    RoomController::Instance()->ru->Click_PauseMenu_TeroristButton();
}
