#include "network/NetworkSceneHandler.h"

#include "core/GameSettings.h"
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
#include "platform/engine/World.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Localization.h"

namespace TXNetworking::MainMenu {

namespace {

constexpr const char* kLoadingScene = "MainMenu/Information/RoomConnection/LoadingScene";

const realtime::Value* RoomValue(const char* key) {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client) return nullptr;
    const auto it = client->RoomProperties().find(key);
    return it == client->RoomProperties().end() ? nullptr : &it->second;
}

}  // namespace

bool NetworkSceneHandler::CheckRoomProperties() {
    const realtime::Value* mode = RoomValue("C0");
    const realtime::Value* scene = RoomValue("C1");
    const auto* modeType = mode ? std::get_if<uint8_t>(mode) : nullptr;
    const auto* sceneName = scene ? std::get_if<std::string>(scene) : nullptr;
    if (!modeType || !sceneName) {
        engine::LogError("Room: \"C0\" or \"C1\" is missing or of the wrong type; leaving the room");
        return false;
    }
    for (const auto& asset : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        if (!asset || static_cast<int32_t>(asset->Type()) != *modeType) continue;
        for (const auto& map : asset->Maps) {
            if (map && map->Scene == *sceneName) return true;
        }
    }
    engine::LogError("Room: mode " + std::to_string(*modeType) + " and scene \"" + sceneName->substr(0, 64) +
                     "\" are not a map of the catalogue; leaving the room");
    return false;
}

void NetworkSceneHandler::Awake() {
    InitSingleton(this, true);
    if (TryInstance() != this) return;
    const engine::Ref<NetworkSceneHandler> self(this);
    m_sceneListener = engine::World::Get().Scenes().AddSceneLoadedListener([self](int32_t index, const std::string&) {
        if (self) self->OnSceneLoaded(index);
    });
    m_listening = true;
}

void NetworkSceneHandler::OnDestroy() {
    if (m_listening) engine::World::Get().Scenes().RemoveSceneLoadedListener(m_sceneListener);
    m_listening = false;
}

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
    RoomLoadingCanvas::UpdateText(platform::services::Localization::Translate(kLoadingScene));
}

void NetworkSceneHandler::LoadSelectedScene() {
    using UIWindowHandler::WindowController;
    using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;
    if (WindowController* controller = WindowController::TryInstance(); controller && controller->IsReady()) {
        if (auto* loading = controller->GetWindow<LoadingWindow>(true)) {
            loading->UpdateLoadingWindowData(platform::services::Localization::Translate(kLoadingScene), 100.0f, false);
        }
    }
    StartRoutine(LoadSceneAfterOneFrame(GameSettings::PlayingMapName().value_or(std::string())));
}

engine::Routine NetworkSceneHandler::LoadSceneAfterOneFrame(std::string scene) {
    // Everything the room sends from now on waits for the match scene.
    if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) client->SetMessageQueueRunning(false);
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    SceneChangeHelper::LoadScene(scene);
}

void NetworkSceneHandler::OnSceneLoaded(int32_t buildIndex) {
    if (buildIndex > Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU) {
        const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
        const GameModeTypes type = modes.SelectedGameMode ? modes.SelectedGameMode->Type() : modes.SelectedGameModeType();
        if (type != GameModeTypes::TUTORIAL && type != GameModeTypes::DEFUSE) {
            // The bomb sites belong to the bomb mode only.
            for (const char* tag : {"A", "B"}) {
                for (engine::GameObject* site : engine::World::Get().FindGameObjectsWithTag(tag)) site->SetActive(false);
            }
        }
        engine::Destroy(GetGameObject());
        return;
    }
    if (Settings<NetworkLobbySettings>::IsLoaded()) {
        if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) {
            client->SetBackgroundTimeout(static_cast<float>(Settings<NetworkLobbySettings>::Instance().Data.MainMenuBackgroundTimeOut()));
        }
    }
}

}  // namespace TXNetworking::MainMenu
