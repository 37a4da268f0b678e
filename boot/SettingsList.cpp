/*
 * Names the settings types and creates the object that sets them up. AddSettingsInitter loads the
 * assets from the same list it then hands over, so types and assets come from one call to Types().
 */
#include "boot/SettingsList.h"

#include "backend/PlayerProfileSettings.h"
#include "combat/WeaponsSettings.h"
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
#include "platform/engine/GameObject.h"
#include "tutorial/TutorialSettings.h"

#include <utility>

std::vector<SettingsType> SettingsList::Types() {
    // Set-up follows this order, so a type whose set-up reads another type's settings has to stand
    // after it. GameModeSettings, for instance, is ready before RoomListSettings.
    return {
        SettingsType::Of<GameModeSettings>("GameModeSettings", false),
        SettingsType::Of<RoomListSettings>("RoomListSettings", false),
        SettingsType::Of<WeaponsSettings>("WeaponsSettings", false),
        SettingsType::Of<StoreSettings>("StoreSettings", false),
        SettingsType::Of<NewsSettings>("NewsSettings", false),
        SettingsType::Of<TimerHandlerSettings>("TimerHandlerSettings", false),
        SettingsType::Of<FlagSettings>("FlagSettings", true),
        SettingsType::Of<TorvexTutorial::TutorialSettings>("TutorialSettings", true),
        SettingsType::Of<PlayerProfileSettings>("PlayerProfileSettings", false),
        SettingsType::Of<NetworkLobbySettings>("NetworkLobbySettings", false),
        SettingsType::Of<MatchEndSettings>("MatchEndSettings", false),
        SettingsType::Of<CustomHUDSettings>("CustomHUDSettings", false),
        SettingsType::Of<Missions::MissionSettings>("MissionSettings", false),
        SettingsType::Of<EloSettings>("EloSettings", true),
    };
}

SettingsInitter* SettingsList::AddSettingsInitter() {
    std::vector<SettingsType> types = Types();
    // Loading has to come before the move below, which gives the list away. It also comes before
    // the object is created, so a load that throws leaves no SettingsInitter behind.
    std::vector<std::any> assets = SettingsInitter::LoadAllSettings(types);
    return engine::GameObject::Create("SettingsInitter")->AddComponent<SettingsInitter>(std::move(types), std::move(assets));
}
