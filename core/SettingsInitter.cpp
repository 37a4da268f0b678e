#include "core/SettingsInitter.h"

#include "backend/PlayerProfileSettings.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "hud/CustomHUDSettings.h"
#include "match/EloSettings.h"
#include "match/GameModeSettings.h"
#include "match/MatchEndSettings.h"
#include "menu/FlagSettings.h"
#include "menu/MissionSettings.h"
#include "menu/NewsSettings.h"
#include "menu/StoreSettings.h"
#include "menu/TimerHandlerSettings.h"
#include "network/NetworkLobbySettings.h"
#include "network/RoomListSettings.h"
#include "platform/engine/Assets.h"
#include "tutorial/TutorialSettings.h"

#include <string>
#include <utility>

namespace {

template <class T>
void LoadAsset(std::vector<std::any>& list, const engine::Assets& assets, const std::string& typeName) {
    const std::string path = "settings/" + typeName + ".json";
    try {
        const nlohmann::json json = assets.ReadJson(path);
        auto asset = std::make_shared<T>();
        try {
            JsonHelper::FromJson(json, *asset);
        } catch (const std::exception& e) {
            throw engine::AssetError(path, e.what());
        }
        list.emplace_back(std::move(asset));
    } catch (const engine::AssetError& e) {
        engine::LogError(e.what());
    }
}

}  // namespace

SettingsInitter::SettingsInitter() = default;
SettingsInitter::SettingsInitter(std::vector<std::any> allSettings) : AllSettings(std::move(allSettings)) {}
SettingsInitter::~SettingsInitter() = default;

std::vector<std::any> SettingsInitter::LoadAllSettings() {
    const engine::Assets& assets = *engine::Assets::Current();
    std::vector<std::any> list;
    LoadAsset<GameModeSettings>(list, assets, "GameModeSettings");
    LoadAsset<RoomListSettings>(list, assets, "RoomListSettings");
    LoadAsset<WeaponsSettings>(list, assets, "WeaponsSettings");
    LoadAsset<StoreSettings>(list, assets, "StoreSettings");
    LoadAsset<NewsSettings>(list, assets, "NewsSettings");
    LoadAsset<TimerHandlerSettings>(list, assets, "TimerHandlerSettings");
    LoadAsset<FlagSettings>(list, assets, "FlagSettings");
    LoadAsset<TorvexTutorial::TutorialSettings>(list, assets, "TutorialSettings");
    LoadAsset<PlayerProfileSettings>(list, assets, "PlayerProfileSettings");
    LoadAsset<NetworkLobbySettings>(list, assets, "NetworkLobbySettings");
    LoadAsset<MatchEndSettings>(list, assets, "MatchEndSettings");
    LoadAsset<CustomHUDSettings>(list, assets, "CustomHUDSettings");
    LoadAsset<Missions::MissionSettings>(list, assets, "MissionSettings");
    LoadAsset<EloSettings>(list, assets, "EloSettings");
    return list;
}

void SettingsInitter::Awake() {
    InitSingleton(this, true);
    // A copy in a reloaded loading scene only removes itself: the settings are set up already.
    if (Instance() != this) return;
    Settings<GameModeSettings>::Init(false);
    Settings<RoomListSettings>::Init(false);
    Settings<WeaponsSettings>::Init(false);
    Settings<StoreSettings>::Init(false);
    Settings<NewsSettings>::Init(false);
    Settings<TimerHandlerSettings>::Init(false);
    Settings<FlagSettings>::Init(true);
    Settings<TorvexTutorial::TutorialSettings>::Init(true);
    Settings<PlayerProfileSettings>::Init(false);
    Settings<NetworkLobbySettings>::Init(false);
    Settings<MatchEndSettings>::Init(false);
    Settings<CustomHUDSettings>::Init(false);
    Settings<Missions::MissionSettings>::Init(false);
    Settings<EloSettings>::Init(true);
}
