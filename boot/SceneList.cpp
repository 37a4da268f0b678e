#include "boot/SceneList.h"

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/BackendLocalLayer.h"
#include "backend/BackendLoginManager.h"
#include "backend/BackendMainMenuManager.h"
#include "backend/BackendStoreManager.h"
#include "boot/AppInitializer.h"
#include "boot/MainMenuScene.h"
#include "boot/MatchScene.h"
#include "boot/MenuTemplates.h"
#include "boot/SettingsList.h"
#include "core/InitSceneChanger.h"
#include "core/InternetConnectivityChecker.h"
#include "core/JsonHelper.h"
#include "core/RemoteConfigManager.h"
#include "core/Settings.h"
#include "core/RemoteLogger.h"
#include "core/RemoteSettingsScript.h"
#include "core/SceneChangeHelper.h"
#include "core/TimeMeasurer.h"
#include "match/EloEventListener.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "menu/InternetProblemUI.h"
#include "menu/WindowController.h"
#include "menu/WindowControllerData.h"
#include "menu/WeaponViewCameraTemplate.h"
#include "network/NetworkConnectionHandler.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widgets.h"
#include "services/AnalyticsManager.h"
#include "services/QualityManager.h"
#include "services/QualityTuningManager.h"
#include "services/SoundManager.h"
#include "tutorial/TutorialController.h"
#include "tutorial/TutorialRecorder.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>

namespace {

constexpr const char* kInitValues = "scenes/Init.json";
constexpr const char* kLoadingValues = "scenes/Loading.json";

// The scene's authored values, by component name; an unreadable file leaves the code's defaults.
nlohmann::json ReadSceneValues(const char* path) {
    try {
        nlohmann::json values = engine::Assets::Current()->ReadJson(path);
        if (values.is_object()) return values;
        engine::LogError(std::string("Asset ") + path + ": expected an object of component values");
    } catch (const engine::AssetError& e) {
        engine::LogError(e.what());
    }
    return nlohmann::json::object();
}

template <class T>
void ApplySceneValues(const nlohmann::json& values, const char* path, const char* component, T& target) {
    const auto it = values.find(component);
    if (it == values.end()) return;
    try {
        JsonHelper::FromJson(*it, target);
    } catch (const std::exception& e) {
        engine::LogError(std::string("Asset ") + path + ": " + component + ": " + e.what());
    }
}

// A root object whose components get their fields before they wake; activate it when done.
engine::GameObject* Sleeping(const char* name) { return engine::GameObject::Create(name, nullptr, false); }

template <class T>
T* CreateManager(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

void BuildInternetProblemUI() {
    engine::GameObject* root = Sleeping("InternetProblemUI");
    auto* overlay = root->AddComponent<InternetProblemUI>();
    engine::GameObject* canvasObject = ui::Widgets::Create("Canvas", root);
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    canvas->SetEnabled(false);
    engine::GameObject* panel = ui::Widgets::Create("Panel", canvasObject);
    panel->AddComponent<ui::Image>();
    overlay->Canvas = canvas;
    overlay->TryAgainButton = ui::Widgets::Create("TryAgain", panel)->AddComponent<ui::Button>();
    overlay->WaitingImage = ui::Widgets::Create("Waiting", panel, false)->AddComponent<ui::Image>();
    root->SetActive(true);
}

// One of the update screens, hidden, with its one button.
engine::GameObject* BuildUpdateScreen(engine::GameObject* parent, const char* name, const char* buttonName,
                                      RemoteSettingsScript* gate, void (RemoteSettingsScript::*click)()) {
    engine::GameObject* screen = ui::Widgets::Create(name, parent, false);
    screen->AddComponent<ui::Canvas>();
    auto* button = ui::Widgets::Create(buttonName, screen)->AddComponent<ui::Button>();
    const engine::Ref<RemoteSettingsScript> target(gate);
    button->AddClickListener([target, click] {
        if (target) (target.Get()->*click)();
    });
    return screen;
}

RemoteSettingsScript* BuildForceUpdateGate(const nlohmann::json& values) {
    engine::GameObject* root = Sleeping("RemoteSettingsScript");
    auto* gate = root->AddComponent<RemoteSettingsScript>();
    ApplySceneValues(values, kLoadingValues, "RemoteSettingsScript", *gate);
    gate->_forceUpdatePanel = BuildUpdateScreen(root, "ForceUpdatePanel", "UpdateButton", gate,
                                                &RemoteSettingsScript::Click_GoPlayStoreOrItune);
    gate->_forceAsianGuy = BuildUpdateScreen(root, "ForceAsianGuy", "DownloadButton", gate,
                                             &RemoteSettingsScript::OpenAlternativeDownloadPage);
    root->SetActive(true);
    return gate;
}

// The gateway resolves weapon definitions and store pictures with its settings while the catalog is read.
void BuildBackendDataManager() {
    engine::GameObject* object = Sleeping("BackendDataManager");
    auto* manager = object->AddComponent<PlayerService::Data::BackendDataManager>();
    auto settings = std::make_shared<BackendDataSettings>();
    constexpr const char* kPath = "backend/BackendDataSettings.json";
    try {
        JsonHelper::FromJson(engine::Assets::Current()->ReadJson(kPath), *settings);
    } catch (const engine::AssetError& e) {
        engine::LogError(e.what());  // names the file already
    } catch (const std::exception& e) {
        engine::LogError(std::string("Asset ") + kPath + ": " + e.what());
    }
    manager->SetSettings(settings);
    object->SetActive(true);
}

// The backend's persistent managers: the data gateway, the store, the local cache, the login and the
// launch sequence that start-up hands over to.
void AddBackendManagers() {
    BuildBackendDataManager();
    CreateManager<PlayerService::Store::BackendStoreManager>("BackendStoreManager");
    CreateManager<PlayerService::Local::BackendLocalLayer>("BackendLocalLayer");
    CreateManager<PlayerService::Login::BackendLoginManager>("BackendLoginManager");
    CreateManager<BackendMainMenuManager>("BackendMainMenuManager");
}

// The audio manager with its four sources; the menu music loops in the main menu.
void BuildSoundManager() {
    engine::GameObject* root = Sleeping("SoundManager");
    auto* sound = root->AddComponent<SoundManager>();
    auto source = [root](const char* name) {
        return engine::GameObject::Create(name, root->GetTransform())->AddComponent<media::AudioSource>();
    };
    sound->MainThemeSource = source("MainTheme");
    sound->MainThemeSource->SetClip(std::make_shared<media::AudioClip>("MainTheme", 120.0f));
    sound->announcerSource = source("Announcer");
    sound->inGameSource = source("InGame");
    sound->clickAudioSource = source("Click");
    root->SetActive(true);
}

// The persistent window controller with its templates, made from the prefabs its data names,
// under an inactive child so they never wake.
void BuildWindowController() {
    engine::GameObject* root = Sleeping("WindowController");
    auto* controller = root->AddComponent<UIWindowHandler::WindowController>();
    engine::GameObject* templates = engine::GameObject::Create("WindowTemplates", root->GetTransform(), false);
    using UIWindowHandler::WindowControllerData;
    nlohmann::json json;
    try {
        json = engine::Assets::Current()->ReadJson(WindowControllerData::kAssetPath);
    } catch (const engine::AssetError& e) {
        engine::LogError(e.what());
    }
    controller->_data = std::make_shared<WindowControllerData>(
        WindowControllerData::Load(json, WindowControllerData::kAssetPath, templates->GetTransform()));
    controller->CanvasViewTemplate = MenuTemplates::kCanvasView;
    root->SetActive(true);
}

void BuildPlaceholder(const std::string& name) { engine::GameObject::Create(name); }

}  // namespace

void SceneList::RegisterScenes(engine::World& world) {
    // What the first and loading scenes read, parsed on the loader thread meanwhile, so the frame
    // that builds the loading scene does not parse it. The match catalogue that is read right
    // below comes last: this thread parses what the loader has not come to yet.
    world.GetAssets().Preload({"weapons", "settings", kLoadingValues, "backend/BackendDataSettings.json", kInitValues,
                               "characters/AvatarSettings.json", "mapsettings", "modes"});
    engine::SceneManager& scenes = world.Scenes();
    scenes.AddScene("Init", &SceneList::BuildInit);
    scenes.AddScene("Loading", &SceneList::BuildLoading);
    scenes.AddScene(MainMenuScene::kName, &SceneList::BuildMainMenu);
    MatchScene::RegisterScenes(scenes);
    // The training level comes with the tutorial; until then it holds one named object.
    scenes.AddScene("Training", [](engine::World&) { BuildPlaceholder("Training"); });
    WeaponViewCameraTemplate::Register(world.GetPrefabs());
    MenuTemplates::Register(world.GetPrefabs());
    scenes.AddSceneLoadedListener([](int32_t index, const std::string& name) {
        engine::Log("Scene loaded: " + std::to_string(index) + " " + name);
    });
}

void SceneList::BuildInit(engine::World& /*world*/) {
    const nlohmann::json values = ReadSceneValues(kInitValues);
    engine::GameObject* root = Sleeping("InitSceneChanger");
    ApplySceneValues(values, kInitValues, "InitSceneChanger", *root->AddComponent<InitSceneChanger>());
    root->SetActive(true);
}

void SceneList::BuildLoading(engine::World& /*world*/) {
    const nlohmann::json values = ReadSceneValues(kLoadingValues);
    // Every settings asset is ready before any other manager wakes.
    SettingsList::AddSettingsInitter();
    CreateManager<SceneChangeHelper>("SceneChangeHelper");
    AddMenuServices();
    auto* remoteConfig = CreateManager<RemoteConfigManager>("RemoteConfigManager");
    remoteConfig->IsHostedAnalyticsReady = [] {
        const auto* analytics = Ruvelle::Analytics::AnalyticsManager::TryInstance();
        return analytics && analytics->IsHostedAnalyticsInitialized();
    };
    // The all-modes flag lowers the unlock level of every authored mode, in the catalogue's order;
    // the catalogue is looked up when the flag is applied, long after this scene is built.
    remoteConfig->GameModes.push_back([](int32_t levelLimit) {
        if (!Settings<GameModeSettings>::IsLoaded()) return;
        for (const auto& mode : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
            if (mode) mode->UnlockDetail.LevelLimit = levelLimit;
        }
    });
    AddMatchServices();
    CreateManager<QualityTuningManager>("QualityTuningManager");

    engine::GameObject* loggerObject = Sleeping("RemoteLogger");
    auto* remoteLogger = loggerObject->AddComponent<RemoteLogger>();
    ApplySceneValues(values, kLoadingValues, "RemoteLogger", *remoteLogger);
    remoteLogger->DisplayNameSource = [] {
        const auto* cache = PlayerService::Local::BackendLocalLayer::TryInstance();
        return cache ? cache->DisplayName() : std::string();
    };
    loggerObject->SetActive(true);

    CreateManager<TimeMeasurer>("TimeMeasurer");
    BuildSoundManager();
    BuildWindowController();
    AddBackendManagers();
    CreateManager<EloEventListener>("EloEventListener");

    RemoteSettingsScript* gate = BuildForceUpdateGate(values);
    engine::GameObject* initializerObject = Sleeping("AppInitializer");
    initializerObject->AddComponent<AppInitializer>()->_remoteSettingsScript = gate;
    initializerObject->SetActive(true);
}

void SceneList::AddMatchServices() {
    CreateManager<Ruvelle::Analytics::AnalyticsManager>("AnalyticsManager");
    CreateManager<QualityManager>("QualityManager");
}

void SceneList::AddMenuServices() {
    CreateManager<InternetConnectivityChecker>("InternetConnectivityChecker");
    BuildInternetProblemUI();
    // The gateway to the room service: the launch connects through it before the main menu opens.
    CreateManager<NetworkConnectionHandler>("NetworkConnectionHandler");
    CreateManager<TorvexTutorial::TutorialController>("TutorialController");
    CreateManager<TorvexTutorial::TutorialRecorder>("TutorialRecorder");
}

void SceneList::BuildMainMenu(engine::World& /*world*/) { MainMenuScene::Build(); }
