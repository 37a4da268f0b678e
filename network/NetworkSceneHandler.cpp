/*
 * Takes the player from the menu's room connection into the match scene and answers connection
 * failures on the way. The room's properties \"C0\" (mode) and \"C1\" (scene name) are the input:
 * CheckRoomProperties tests them against the map catalogue, and InitRoomProperties copies them
 * into the shared mode and game settings. LoadSelectedScene then reads the scene name back from
 * GameSettings, so InitRoomProperties has to run before it. A scene-loaded listener finishes the
 * job: after a match scene loads it prepares the room and minimap, then destroys this handler's
 * object.
 */
#include "network/NetworkSceneHandler.h"

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/InternetConnectivityChecker.h"
#include "core/events/EventConnectionAttemptReach.h"
#include "core/events/EventMainMenuOnDisconnectedFromRealtime.h"
#include "core/events/EventMainMenuOnFailedToConnectRealtime.h"
#include "core/events/EventMainMenuOnJoinedLobby.h"
#include "core/events/EventMainMenuOnRealtimeCreateRoomFailed.h"
#include "core/events/EventMainMenuOnRealtimeJoinRoomFailed.h"
#include "hud/MinimapManager.h"
#include "match/RoomController.h"
#include "menu/InfoBoxPopup.h"
#include "menu/InternetProblemUI.h"
#include "menu/TimerHandlerSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/SceneChangeHelper.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "menu/LoadingWindow.h"
#include "menu/WindowController.h"
#include "network/NetworkLobbySettings.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Localization.h"

namespace TXNetworking::MainMenu {

namespace {

// These are lookup keys for Localization::Translate, not text to show as it stands.
constexpr const char* kLoadingScene = "MainMenu/Information/RoomConnection/LoadingScene";
constexpr const char* kRoomTitle = "MainMenu/Information/RoomConnection/Room";
constexpr const char* kConnectionProblem = "MainMenu/Information/RoomConnection/ConnectionProblem";

// The loading window and the internet overlay come with the loading scene's persistent objects;
// the menu answers failures with them once they are up.
void CloseLoadingWindow() {
    using UIWindowHandler::WindowController;
    // The controller may exist before it is ready, so both are checked; with no ready controller
    // there is no window to close and the call does nothing.
    if (WindowController* controller = WindowController::TryInstance(); controller && controller->IsReady()) {
        controller->CloseWindow<UIWindowHandler::Torvex2::MainMenu::LoadingWindow>(0.0f);
    }
}

void ShowInternetProblem() {
    if (InternetProblemUI* overlay = InternetProblemUI::TryInstance()) overlay->ActivateCanvas();
}

// Gives a pointer into the client's own property map, or null without a client or the key. Use it
// at once and do not store it, since it is good only while that map entry lives.
const realtime::Value* RoomValue(const char* key) {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client) return nullptr;
    const auto it = client->RoomProperties().find(key);
    return it == client->RoomProperties().end() ? nullptr : &it->second;
}

}  // namespace

// True only when the room names a mode and a scene that belong together in the catalogue. It
// changes no settings, so it can run before anything is selected; on false the caller is expected
// to leave the room, as the log texts say.
bool NetworkSceneHandler::CheckRoomProperties() {
    const realtime::Value* mode = RoomValue("C0");
    const realtime::Value* scene = RoomValue("C1");
    // std::get_if matches the exact stored type, so a mode sent as a 32-bit integer counts as
    // wrong even if its number is valid. A null result covers both a missing key and a wrong type.
    const auto* modeType = mode ? std::get_if<uint8_t>(mode) : nullptr;
    const auto* sceneName = scene ? std::get_if<std::string>(scene) : nullptr;
    if (!modeType || !sceneName) {
        engine::LogError("Room: \"C0\" or \"C1\" is missing or of the wrong type; leaving the room");
        return false;
    }
    for (const auto& asset : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        // The scene must be listed under the room's own mode; the same scene under another mode is
        // not enough. Null assets and null maps are skipped.
        if (!asset || static_cast<int32_t>(asset->Type()) != *modeType) continue;
        for (const auto& map : asset->Maps) {
            if (map && map->Scene == *sceneName) return true;
        }
    }
    // The name comes from the room and may be long, so at most its first 64 characters go into the
    // log.
    engine::LogError("Room: mode " + std::to_string(*modeType) + " and scene \"" + sceneName->substr(0, 64) +
                     "\" are not a map of the catalogue; leaving the room");
    return false;
}

void NetworkSceneHandler::Awake() {
    InitSingleton(this, true);
    // A second copy stops here without a listener, so one scene load is not handled twice. Its
    // m_listening flag is not set, and OnDestroy then has nothing to remove.
    if (TryInstance() != this) return;
    // The listener holds a Ref instead of a bare this, and tests it on each call in case the
    // handler is already gone.
    const engine::Ref<NetworkSceneHandler> self(this);
    m_sceneListener = engine::World::Get().Scenes().AddSceneLoadedListener([self](int32_t index, const std::string&) {
        if (self) self->OnSceneLoaded(index);
    });
    m_listening = true;
}

// Each registration here has its counterpart in OnDisable; an event added to one must be added to
// the other, or a disabled handler would go on receiving it.
void NetworkSceneHandler::OnEnable() {
    EventManager::RegisterHandler<EventMainMenuOnDisconnectedFromRealtime, &NetworkSceneHandler::OnDisconnectedFromRealtime>(this);
    EventManager::RegisterHandler<EventMainMenuOnFailedToConnectRealtime, &NetworkSceneHandler::OnFailedToConnectRealtime>(this);
    EventManager::RegisterHandler<EventMainMenuOnJoinedLobby, &NetworkSceneHandler::OnOnJoinedLobby>(this);
    EventManager::RegisterHandler<EventMainMenuOnRealtimeCreateRoomFailed, &NetworkSceneHandler::OnRealtimeCreateRoomFailed>(this);
    EventManager::RegisterHandler<EventMainMenuOnRealtimeJoinRoomFailed, &NetworkSceneHandler::OnRealtimeJoinRoomFailed>(this);
    EventManager::RegisterHandler<EventConnectionAttemptReach, &NetworkSceneHandler::OnConnectionAttemptReach>(this);
}

void NetworkSceneHandler::OnDisable() {
    EventManager::UnregisterHandler<EventMainMenuOnDisconnectedFromRealtime>(this, &NetworkSceneHandler::OnDisconnectedFromRealtime);
    EventManager::UnregisterHandler<EventMainMenuOnFailedToConnectRealtime>(this, &NetworkSceneHandler::OnFailedToConnectRealtime);
    EventManager::UnregisterHandler<EventMainMenuOnJoinedLobby>(this, &NetworkSceneHandler::OnOnJoinedLobby);
    EventManager::UnregisterHandler<EventMainMenuOnRealtimeCreateRoomFailed>(this, &NetworkSceneHandler::OnRealtimeCreateRoomFailed);
    EventManager::UnregisterHandler<EventMainMenuOnRealtimeJoinRoomFailed>(this, &NetworkSceneHandler::OnRealtimeJoinRoomFailed);
    EventManager::UnregisterHandler<EventConnectionAttemptReach>(this, &NetworkSceneHandler::OnConnectionAttemptReach);
}

void NetworkSceneHandler::OnDisconnectedFromRealtime(EventMainMenuOnDisconnectedFromRealtime& message) {
    // Going into offline mode also raises this event, and then a lost connection is no problem to
    // report.
    if (message.OfflineMode()) return;
    // A missing checker counts as no internet. When the checker does report a connection, the
    // loading window and the overlay are left as they are.
    const InternetConnectivityChecker* checker = InternetConnectivityChecker::TryInstance();
    if (checker && checker->IsInternetConnectionAvailable()) return;
    CloseLoadingWindow();
    ShowInternetProblem();
}

// Unlike a disconnect, a failed connect shows the overlay without asking the connectivity checker.
void NetworkSceneHandler::OnFailedToConnectRealtime(EventMainMenuOnFailedToConnectRealtime& /*message*/) {
    CloseLoadingWindow();
    ShowInternetProblem();
}

// Reaching the lobby proves the connection works again, so the overlay from an earlier failure is
// taken down.
void NetworkSceneHandler::OnOnJoinedLobby(EventMainMenuOnJoinedLobby& /*message*/) {
    if (InternetProblemUI* overlay = InternetProblemUI::TryInstance()) overlay->DisableCanvas();
}

void NetworkSceneHandler::OnRealtimeCreateRoomFailed(EventMainMenuOnRealtimeCreateRoomFailed& message) {
    using platform::services::Localization;
    CloseLoadingWindow();
    if (InfoBoxPopup* box = InfoBoxPopup::Instance()) {
        box->Show(Localization::Translate(kRoomTitle),
                  Localization::Translate(kConnectionProblem) + " Code : " + std::to_string(message.ErrorCode()));
    }
}

void NetworkSceneHandler::OnRealtimeJoinRoomFailed(EventMainMenuOnRealtimeJoinRoomFailed& /*message*/) {}

void NetworkSceneHandler::OnConnectionAttemptReach(EventConnectionAttemptReach& /*message*/) { CloseLoadingWindow(); }

void NetworkSceneHandler::OnDestroy() {
    // The listener id means something only after Awake registered it, hence the flag.
    if (m_listening) engine::World::Get().Scenes().RemoveSceneLoadedListener(m_sceneListener);
    m_listening = false;
}

// A missing or mistyped \"C0\" keeps the mode selected earlier, while a missing or mistyped \"C1\"
// gives an empty scene name. The mode is selected before the crash-report key is written, so the
// report names the room's mode and not the previous one.
void NetworkSceneHandler::InitRoomProperties() {
    GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    const realtime::Value* mode = RoomValue("C0");
    const realtime::Value* scene = RoomValue("C1");
    if (const auto* type = mode ? std::get_if<uint8_t>(mode) : nullptr) modes.ChangeSelectedGameMode(static_cast<GameModeTypes>(*type));
    const std::string sceneName = scene && std::holds_alternative<std::string>(*scene) ? std::get<std::string>(*scene) : std::string();
    platform::services::CrashReporter::SetCustomKey("Map Name", sceneName);
    platform::services::CrashReporter::SetCustomKey("Game Mode", ToString(modes.SelectedGameModeType()));
    GameSettings::PlayingMapName() = sceneName;
    modes.ChangeSelectedMapDetails(sceneName);
}

void NetworkSceneHandler::InitLoadingScreen() {
    engine::GameObject* object = engine::World::Get().Instantiate(_roomLoadingCanvas);
    // A screen already up keeps its state; the new copy removes itself.
    auto* canvas = object->GetComponent<RoomLoadingCanvas>();
    if (RoomLoadingCanvas::TryInstance() != canvas) return;
    RoomLoadingCanvas::UpdateText(platform::services::Localization::Translate(kLoadingScene));
    canvas->UpdatePanel();
}

void NetworkSceneHandler::LoadSelectedScene() {
    using UIWindowHandler::WindowController;
    using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;
    // The window is only decoration: without a ready controller or a window the scene load below
    // still starts.
    if (WindowController* controller = WindowController::TryInstance(); controller && controller->IsReady()) {
        if (auto* loading = controller->GetWindow<LoadingWindow>(true)) {
            loading->UpdateLoadingWindowData(platform::services::Localization::Translate(kLoadingScene), 100.0f, false);
        }
    }
    StartRoutine(LoadSceneAfterOneFrame(GameSettings::PlayingMapName().value_or(std::string())));
}

// The scene name is taken by value because the routine goes on after its caller has returned, when
// a reference could dangle. The message queue is stopped at once, before the first wait, and this
// routine does not start it again.
engine::Routine NetworkSceneHandler::LoadSceneAfterOneFrame(std::string scene) {
    // Everything the room sends from now on waits for the match scene.
    if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) client->SetMessageQueueRunning(false);
    // Despite the routine's name, three frames end before the load begins.
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    SceneChangeHelper::LoadScene(scene);
}

void NetworkSceneHandler::OnSceneLoaded(int32_t buildIndex) {
    // Build indices above the main menu are treated as match scenes. The handler's work ends
    // there, so its object is destroyed; the main menu and any scene before it fall through to the
    // time-out below.
    if (buildIndex > Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU) {
        PrepareMatchScene();
        engine::Destroy(GetGameObject());
        return;
    }
    // Asking IsLoaded first avoids touching the settings when a scene loads before they are there.
    // The time-out is set again on every return to the menu, 120 by default.
    if (Settings<NetworkLobbySettings>::IsLoaded()) {
        if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) {
            client->SetBackgroundTimeout(static_cast<float>(Settings<NetworkLobbySettings>::Instance().Data.MainMenuBackgroundTimeOut()));
        }
    }
}

void NetworkSceneHandler::PrepareMatchScene() {
    // A fresh match may offer again.
    Settings<TimerHandlerSettings>::Instance().IsShown = false;

    // The build list's placeholder scenes (and the training level until it has its room) hold no
    // room to prepare.
    RoomController* room = RoomController::TryInstance();
    if (!room) return;
    engine::GameObject* points = engine::World::Get().Find("_ReferencePoints");
    // A missing parent and a missing child both end as null here, so one check and one error serve
    // both.
    engine::Transform* welcome = points ? points->GetTransform()->Find("WelcomeCamera") : nullptr;
    if (welcome) {
        room->WelcomeCameraTransform = welcome;
    } else {
        engine::LogError("Match scene: no \"_ReferencePoints/WelcomeCamera\"; the welcome camera stays as it is");
    }

    const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    // The selected mode asset decides; the separately stored type is used only when no asset is
    // selected.
    const GameModeTypes type = modes.SelectedGameMode ? modes.SelectedGameMode->Type() : modes.SelectedGameModeType();
    MinimapManager* minimap = MinimapManager::Instance();
    // The tutorial runs without a minimap and returns early, so neither the map sprite nor the
    // bomb sites are touched.
    if (type == GameModeTypes::TUTORIAL) {
        minimap->ChangeActivation(false);
        minimap->SetEnabled(false);
        room->IsTutorialRoom = true;
        return;
    }
    // The map settings go in before the sprite call, which is given no map of its own.
    minimap->CurrentMapSettings = modes.SelectedMapSettings;
    minimap->ChangeMinimapSprite();
    if (type != GameModeTypes::DEFUSE) {
        // The bomb sites belong to the bomb mode only.
        for (const char* tag : {"A", "B"}) {
            // The sites are found by tag, so any object tagged \"A\" or \"B\" is switched off in
            // these modes, whatever it is.
            for (engine::GameObject* site : engine::World::Get().FindGameObjectsWithTag(tag)) site->SetActive(false);
        }
    }
}

}  // namespace TXNetworking::MainMenu
