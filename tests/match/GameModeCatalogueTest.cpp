/*
 * Checks the game mode catalogue, from reading its JSON files to the selections made in it. Most
 * cases load the authored settings through LoadCatalogue, which installs them as the global
 * settings instance, and then read modes, maps, lock levels or room names from it. One case wakes
 * a clone of each mode inside a built match scene, one feeds hand-written files from a temporary
 * folder to a catalogue of its own, and one needs just a bare MapSettings. The order of selection
 * calls matters: the mode comes first, because a scene name is looked up among that mode's maps.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "match/GameModeBase.h"
#include "match/InGameDollarManager.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "match/maps/MapLoader.h"
#include "match/modes/FFAGameMode.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Prefs.h"
#include "tests/support/MatchWorld.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"

namespace {

// Tests call LoadCatalogue themselves, so a case that builds its own catalogue can leave the
// authored one out.
class GameModeCatalogue : public torvex::test::WorldFixture {
protected:
    // The authored catalogue, as start-up reads it.
    GameModeSettings& LoadCatalogue() {
        // The settings are filled before they are installed. The reference returned is the global
        // instance, so a selection made through it is also seen by code that looks the settings up
        // itself.
        auto settings = std::make_shared<GameModeSettings>();
        JsonHelper::FromJson(engine::Assets::Current()->ReadJson("settings/GameModeSettings.json"), *settings);
        Settings<GameModeSettings>::Init(settings, true);
        return Settings<GameModeSettings>::Instance();
    }
};

// Reduces a mode list to its types in list order, so one comparison checks content, order and
// duplicates.
std::vector<GameModeTypes> Types(const std::vector<std::shared_ptr<GameModeBase>>& modes) {
    std::vector<GameModeTypes> types;
    for (const auto& mode : modes) types.push_back(mode->Type());
    return types;
}

}  // namespace

WORLD_TEST_F(GameModeCatalogue, TheAuthoredModesReadWithTheirStartStatesAndMaps) {
    GameModeSettings& catalogue = LoadCatalogue();
    EXPECT_FALSE(Logs().Count(engine::LogType::Error)) << "the authored catalogue reads cleanly";
    using T = GameModeTypes;
    // AI and TUTORIAL belong to the full list but not to the available one. Order counts in both
    // comparisons, and the first entry has a second role: it is the answer for a type that has no
    // asset.
    EXPECT_EQ(Types(catalogue.AllGameModeDetails()), (std::vector{T::TDM, T::FFA, T::DEFUSE, T::AI, T::TUTORIAL}));
    EXPECT_EQ(Types(catalogue.AvaibleGameModeDetails()), (std::vector{T::TDM, T::FFA, T::DEFUSE}));
    // Free-for-all plays its own class, which counts its plays apart from team deathmatch.
    const std::shared_ptr<GameModeBase> ffa = catalogue.GetGameMode(T::FFA);
    // Type() would not show which class was built, so the cast checks the object's real class.
    ASSERT_NE(dynamic_cast<FFAGameMode*>(ffa.get()), nullptr);
    // The 4 must land under the key FFA_GameModeCount and leave the TDM count at 0. If both modes
    // used one key, the TDM check would read 4.
    ffa->SetGameModeCount(4);
    EXPECT_EQ(engine::Prefs::GetInt("FFA_GameModeCount", 0), 4);
    EXPECT_EQ(catalogue.GetGameMode(T::TDM)->GameModeCount(), 0);

    // The freezes flag is compared with FreezeTime() > 0, so the table fixes whether a mode
    // freezes its players, not for how long.
    struct Expected {
        GameModeTypes type;
        GameStates start;
        bool team;
        bool freezes;
    };
    for (const Expected& e : {Expected{T::TDM, GameStates::RoundStart, true, false},
                              Expected{T::FFA, GameStates::RoundStart, false, false},
                              Expected{T::DEFUSE, GameStates::WarpUp, true, true},
                              Expected{T::AI, GameStates::RoundStart, true, false},
                              Expected{T::TUTORIAL, GameStates::RoundStart, false, false}}) {
        const std::shared_ptr<GameModeBase> mode = catalogue.GetGameMode(e.type);
        // A type without an asset is answered with the first mode, so the type is asserted before
        // anything else. Without this, a missing AI entry would be compared using TDM's values.
        ASSERT_EQ(mode->Type(), e.type);
        EXPECT_EQ(mode->GameStartState(), e.start) << ToString(e.type);
        EXPECT_EQ(mode->IsTeamGame, e.team) << ToString(e.type);
        EXPECT_EQ(mode->FreezeTime() > 0, e.freezes) << ToString(e.type);
        EXPECT_GT(mode->RoundDuration(), 0.0f) << ToString(e.type);
        EXPECT_FALSE(mode->Maps.empty()) << ToString(e.type);
    }
    // Every mode names its avatar settings (hit sounds to draw, a damage shake that reads) and its
    // killcam settings; in the bomb mode the dead watch their own team after the killcam.
    for (const auto& asset : catalogue.AllGameModeDetails()) {
        const auto& avatar = asset->PlayerNetworkSettings();
        ASSERT_NE(avatar, nullptr) << ToString(asset->Type());
        EXPECT_FALSE(avatar->HitSounds.empty()) << ToString(asset->Type());
        EXPECT_FALSE(avatar->HeadShotSounds.empty()) << ToString(asset->Type());
        // A name in the settings proves little, so the shake settings are really loaded; the
        // loader has to get through them without throwing.
        EXPECT_NO_THROW(WeaponRosterLoader(*engine::Assets::Current()).LoadCameraShakeSettings(avatar->DamageCameraShakeSettings));
        ASSERT_NE(asset->KillCamSettings(), nullptr) << ToString(asset->Type());
        EXPECT_TRUE(asset->KillCamSettings()->ShowSpawnTimer) << ToString(asset->Type());
        // The expected value is itself a comparison: true for DEFUSE and false for the four other
        // modes.
        EXPECT_EQ(asset->KillCamSettings()->WatchAfterSnapShoot, asset->Type() == T::DEFUSE) << ToString(asset->Type());
    }

    // A map read once is one object, whichever modes list it.
    EXPECT_EQ(catalogue.GetGameMode(T::TDM)->Maps[0], catalogue.GetGameMode(T::FFA)->Maps[0]);

    // The minimap borders are the map files' own.
    for (const std::string scene : {"Harbor", "Quarry"}) {
        // The mode is selected before the map, because the scene is looked up among the selected
        // mode's maps. An unknown name would leave the earlier map in place, which the Scene check
        // below catches.
        catalogue.ChangeSelectedGameMode(T::TDM);
        catalogue.ChangeSelectedMapDetails(scene);
        const MapSettings& map = *catalogue.SelectedMapSettings;
        ASSERT_EQ(map.Scene, scene);
        // The borders are stored twice, in the map settings and in the map file. The two are
        // compared for exact equality, so a border edited in just one of them fails here.
        const MapLoadResult loaded = MapLoader::Load(scene + ".json");
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        EXPECT_EQ(map.LeftWorldBorder, loaded.data->LeftWorldBorder) << scene;
        EXPECT_EQ(map.RightWorldBorder, loaded.data->RightWorldBorder) << scene;
        EXPECT_EQ(map.UpWorldBorder, loaded.data->UpWorldBorder) << scene;
        EXPECT_EQ(map.DownWorldBorder, loaded.data->DownWorldBorder) << scene;
    }
}

// Inside the match scene the app builds, as the match controller wakes a mode.
class AuthoredModeInMatch : public torvex::test::MatchWorld {};

WORLD_TEST_F(AuthoredModeInMatch, EachModeResolvesItsLoadoutAndHandsItsMoneyTableToTheScene) {
    const MatchSceneObjects scene = BuildMatch();
    torvex::test::HoldBackendBridge(scene);
    const WeaponsSettings* weapons = &Settings<WeaponsSettings>::Instance();
    const auto& modes = Settings<GameModeSettings>::Instance().AllGameModeDetails();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(modes.empty());
    for (const auto& asset : modes) {
        // The clone is woken, as in a match, while the asset stays the catalogue's own.
        const std::shared_ptr<GameModeBase> copy = asset->Clone();
        copy->InitOnAwake();
        // Every mode's loadout names weapons of the roster in the right slots.
        const DefaultInventory& loadout = *copy->DefaultInventory();
        // Each slot is asserted non-null before its weapon type is read. The primary further down
        // only has to be present; its weapon type is not checked.
        ASSERT_NE(loadout.Melee(), nullptr) << ToString(asset->Type());
        EXPECT_EQ(loadout.Melee()->WeaponType(), WeaponTypes::Melee) << ToString(asset->Type());
        ASSERT_NE(loadout.Secondary(), nullptr) << ToString(asset->Type());
        EXPECT_EQ(loadout.Secondary()->WeaponType(), WeaponTypes::Pistol) << ToString(asset->Type());
        EXPECT_NE(loadout.Primary(), nullptr) << ToString(asset->Type());
        for (int32_t id : asset->AvailableWeapons()) EXPECT_NE(weapons->GetWeapon(id), nullptr) << id;
        // The authored tables keep the usual amounts.
        const DollarData& money = scene.Money->Table();
        EXPECT_EQ(money.MaxCurrency(), 16000) << ToString(asset->Type());
        EXPECT_EQ(money.KillPlayerReward(), 300) << ToString(asset->Type());
        EXPECT_EQ(money.WinRoundReward(), 3200) << ToString(asset->Type());
        EXPECT_EQ(money.RoundStartReward(), 800) << ToString(asset->Type());
        // Destroyed before the next pass, so that one copy is awake at a time and the table read
        // above belongs to the mode being checked.
        copy->Destroy();
    }
}

WORLD_TEST_F(GameModeCatalogue, ATeamGameStepsItsPlayerLimitByTwoWithinTheMapsLimits) {
    GameModeSettings& catalogue = LoadCatalogue();
    struct Case {
        GameModeTypes mode;
        int32_t previous;  // set while a free-for-all is selected
        int32_t value;
        int32_t expected;
    };
    using T = GameModeTypes;
    // In a team game a change goes one further in its own direction, then the limits apply. From
    // 8, a request for 9 gives 10 and one for 7 gives 6; 11 would pass the maximum and stops at
    // 10. From 4, a request for 1 ends at the minimum, 2. Free-for-all takes 9 and 7 as they are,
    // and just the limits turn 0 into 2 and 15 into 10.
    for (const Case& c : {Case{T::TDM, 8, 9, 10}, Case{T::TDM, 8, 7, 6}, Case{T::TDM, 8, 11, 10},
                          Case{T::TDM, 4, 3, 2}, Case{T::TDM, 4, 1, 2}, Case{T::FFA, 8, 9, 9},
                          Case{T::FFA, 8, 7, 7}, Case{T::FFA, 8, 0, 2}, Case{T::FFA, 8, 15, 10}}) {
        // The previous value is set under free-for-all, where no extra step can alter it, and the
        // type is switched afterwards. Setting it under TDM would apply the step to the starting
        // value as well.
        catalogue.ChangeSelectedGameMode(T::FFA);
        catalogue.ChangeSelectedMapDetails("Harbor");
        MapSettings& map = *catalogue.SelectedMapSettings;
        // The expected numbers rest on limits of 2 and 10, so a change to the authored Harbor map
        // stops the test here instead of failing case by case.
        ASSERT_EQ(map.MinLimit, 2);
        ASSERT_EQ(map.MaxLimit, 10);
        map.SetSelectedLimit(c.previous);
        catalogue.SetSelectedGameModeType(c.mode);
        map.SetSelectedLimit(c.value);
        EXPECT_EQ(map.SelectedLimit(), c.expected) << ToString(c.mode) << " " << c.previous << " -> " << c.value;
    }
    // The reset goes through the same rule: from below an even default it lands one above it.
    catalogue.ChangeSelectedGameMode(T::FFA);
    catalogue.ChangeSelectedMapDetails("Harbor");
    MapSettings& map = *catalogue.SelectedMapSettings;
    // Starting from 5 makes the reset a step up. The extra step follows the direction and does not
    // round to an even number, so a default of 6 would end at 7.
    map.SetSelectedLimit(5);
    catalogue.SetSelectedGameModeType(T::TDM);
    map.ResetSelectedLimit();
    EXPECT_EQ(map.SelectedLimit(), map.DefaultLimit + 1);
}

WORLD_TEST_F(GameModeCatalogue, SelectingAModeTakesOneOfItsMapsAndASceneNameSelectsAmongThem) {
    GameModeSettings& catalogue = LoadCatalogue();
    catalogue.ChangeSelectedGameMode(GameModeTypes::DEFUSE);
    // This compares pointers: the selection is the catalogue's own mode object, not a copy of it.
    ASSERT_EQ(catalogue.SelectedGameMode, catalogue.GetGameMode(GameModeTypes::DEFUSE));
    EXPECT_EQ(catalogue.SelectedGameModeType(), GameModeTypes::DEFUSE);
    const auto& maps = catalogue.SelectedGameMode->Maps;
    // Which map is picked is left open. It only has to belong to the mode, and the player limit
    // has to start at that map's default.
    ASSERT_NE(std::find(maps.begin(), maps.end(), catalogue.SelectedMapSettings), maps.end());
    EXPECT_EQ(catalogue.SelectedMapPlayerLimit, catalogue.SelectedMapSettings->DefaultLimit);

    catalogue.ChangeSelectedMapDetails("Quarry");
    EXPECT_EQ(catalogue.SelectedMapSettings->Scene, "Quarry");
    // An unknown scene name keeps the current map instead of clearing the selection.
    catalogue.ChangeSelectedMapDetails("Nowhere");
    EXPECT_EQ(catalogue.SelectedMapSettings->Scene, "Quarry");

    // A type without an asset is logged and answered with the first mode.
    EXPECT_EQ(catalogue.GetGameMode(GameModeTypes::LAN), catalogue.AllGameModeDetails().front());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "There is no game mode details for : LAN"));

    // Private room names: the chosen one, else "P-Room" and a number in [11111, 99999).
    const std::regex pattern("P-Room([0-9]+)");
    // The number is random and a single draw would say little about its range, so 200 are taken.
    // The whole name must match the pattern, which leaves stoi nothing but digits.
    for (int i = 0; i < 200; ++i) {
        const std::string name = catalogue.PrivateRoomName();
        std::smatch match;
        ASSERT_TRUE(std::regex_match(name, match, pattern)) << name;
        const int number = std::stoi(match[1]);
        EXPECT_GE(number, 11111);
        EXPECT_LT(number, 99999);
    }
    // A chosen name comes back as it is, without prefix or number.
    catalogue.SelectedRoomName = "Friends";
    EXPECT_EQ(catalogue.PrivateRoomName(), "Friends");
}

WORLD_TEST_F(GameModeCatalogue, ABadModeOrMapFileIsLoggedByFileAndFieldAndLeftOut) {
    torvex::test::TempFolder root;
    // This map is valid, so a bad mode that lists it is not turned away because of its map.
    const std::string map = R"({"Scene": "Yard", "Name": "Yard", "MinLimit": 2, "DefaultLimit": 6, "MaxLimit": 10,
        "LeftWorldBorder": -10, "RightWorldBorder": 10, "UpWorldBorder": 10, "DownWorldBorder": -10})";
    const std::string good = R"({"GameModeName": "TDM", "Type": 0, "IsTeamGame": true, "Maps": ["Yard"],
        "_damageManager": {"IlvulTime": 2}, "_roundDuration": 300})";
    torvex::test::WriteBytes(root.Path() / "mapsettings/Yard.json", map);
    // The default of 5 is odd, which does not suit a team game that moves in steps of two. OddTeam
    // lists this map, and its error is expected to name the map file, where the value stands, and
    // not the mode file.
    torvex::test::WriteBytes(root.Path() / "mapsettings/OddYard.json",
                             R"({"Scene": "Odd", "Name": "Odd", "MinLimit": 2, "DefaultLimit": 5, "MaxLimit": 10,
        "LeftWorldBorder": -10, "RightWorldBorder": 10, "UpWorldBorder": 10, "DownWorldBorder": -10})");
    torvex::test::WriteBytes(root.Path() / "modes/Good.json", good);
    struct Bad {
        std::string name;
        std::string text;
        std::string error;  // names the file and the field
    };
    // The expected text points at the file that holds the fault. LostMap and NoAvatar therefore
    // expect the path of the file they refer to, not that of the mode that refers to it.
    const std::vector<Bad> bad = {
        {"NoRound", R"({"GameModeName": "X", "Type": 0, "Maps": ["Yard"], "_damageManager": {}})",
         "modes/NoRound.json: _roundDuration"},
        {"NoType", R"({"GameModeName": "X", "Maps": ["Yard"], "_roundDuration": 60})", "modes/NoType.json: Type"},
        {"NoMaps", R"({"GameModeName": "X", "Type": 1, "_damageManager": {}, "_roundDuration": 60})",
         "modes/NoMaps.json: Maps"},
        {"OddTeam", R"({"GameModeName": "X", "Type": 0, "IsTeamGame": true, "Maps": ["OddYard"],
            "_damageManager": {}, "_roundDuration": 60})",
         "mapsettings/OddYard.json: DefaultLimit"},
        {"LostMap", R"({"GameModeName": "X", "Type": 0, "Maps": ["Gone"], "_damageManager": {}, "_roundDuration": 60})",
         "mapsettings/Gone.json"},
        {"BadState", R"({"GameModeName": "X", "Type": 0, "Maps": ["Yard"], "_damageManager": {},
            "_roundDuration": 60, "_gameStartState": 12})",
         "modes/BadState.json: _gameStartState"},
        {"NotJson", "{ not json", "modes/NotJson.json"},
        {"NoAvatar", R"({"GameModeName": "X", "Type": 0, "Maps": ["Yard"], "_damageManager": {}, "_roundDuration": 60,
            "_playerNetworkSettings": "characters/Gone.json"})",
         "characters/Gone.json"},
        {"SilentAvatar", R"({"GameModeName": "X", "Type": 0, "Maps": ["Yard"], "_damageManager": {}, "_roundDuration": 60,
            "_playerNetworkSettings": "characters/Silent.json"})",
         "characters/Silent.json: /CharacterSounds/HitSoundsHeadshot: expected at least one clip"},
    };
    // The file has to exist, or SilentAvatar would fail in the same way as NoAvatar. Its ordinary
    // hit sounds are filled, which leaves the empty headshot list as the fault to report.
    torvex::test::WriteBytes(root.Path() / "characters/Silent.json",
                             R"({"PlayerTagMaterialRedTeam": "R", "PlayerTagMaterialBlueTeam": "B", "IlvulEffect": "E",
        "CharacterSounds": {"HitSounds": ["Hit"], "HitSoundsHeadshot": []}})");
    std::vector<std::string> files;
    for (const Bad& b : bad) {
        torvex::test::WriteBytes(root.Path() / ("modes/" + b.name + ".json"), b.text);
        files.push_back(b.name);
    }
    // Missing is listed but never written. Good comes last, so a loader that gave up at the first
    // bad file would end with no modes at all.
    files.push_back("Missing");
    files.push_back("Good");

    // A local catalogue and an Assets object rooted in the temporary folder keep the authored
    // files out of this case.
    GameModeSettings catalogue;
    catalogue.LoadModeFiles(engine::Assets(root.Path()), files);
    ASSERT_EQ(catalogue.AllGameModeDetails().size(), 1u);
    EXPECT_EQ(catalogue.AllGameModeDetails()[0]->GameModeName, "TDM");
    for (const Bad& b : bad) EXPECT_TRUE(Logs().Contains(engine::LogType::Error, b.error)) << b.error;
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "modes/Missing.json"));
    // Nine bad files and the missing one make ten errors. A file reported twice, or an error about
    // Good, would break the count.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), static_cast<int>(bad.size()) + 1);
}

WORLD_TEST_F(GameModeCatalogue, AModesLockLevelComesFromItsSavedLevelElseFromItsUnlockRule) {
    GameModeSettings& catalogue = LoadCatalogue();
    // Nobody logged in: level 0; the bomb mode needs a level.
    ASSERT_GT(catalogue.GetGameMode(GameModeTypes::DEFUSE)->UnlockDetail.LevelLimit, 0);
    EXPECT_EQ(catalogue.GetGameModeLockLevel(GameModeTypes::TDM), GameModeLockLevels::NewUnlock);
    EXPECT_EQ(catalogue.GetGameModeLockLevel(GameModeTypes::DEFUSE), GameModeLockLevels::Locked);
    // TDM was open a moment ago, so the flag alone locks it. This also shows that asking for the
    // lock level does not save it, since a saved NewUnlock would win over the flag.
    catalogue.GetGameMode(GameModeTypes::TDM)->UnlockDetail.ComingSoon = true;
    EXPECT_EQ(catalogue.GetGameModeLockLevel(GameModeTypes::TDM), GameModeLockLevels::Locked);

    // A saved level wins over the rule.
    catalogue.ChangeGameModeLockLevel(GameModeTypes::DEFUSE, GameModeLockLevels::Played);
    // The key is the mode's name followed by LockLevel, and the value is the number of the enum
    // entry. Renaming a mode or renumbering the levels would therefore lose or change what players
    // have saved.
    EXPECT_EQ(engine::Prefs::GetInt("DEFUSELockLevel"), 3);
    EXPECT_EQ(catalogue.GetGameModeLockLevel(GameModeTypes::DEFUSE), GameModeLockLevels::Played);

    // Although GetGameMode answers LAN with the first mode, the lock level must not be that
    // mode's: a type without an asset stays locked.
    EXPECT_EQ(catalogue.GetGameModeLockLevel(GameModeTypes::LAN), GameModeLockLevels::Locked);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Please add unlock details to GameModeSettings."));
}

WORLD_TEST(MapPreviews, OrderedPreviewsStartWithTheSecondAndWrap) {
    MapSettings map;
    // Without previews both calls return an empty string instead of indexing into the list.
    EXPECT_EQ(map.OrderedPreview(), "");
    EXPECT_EQ(map.RandomPreview(), "");
    map.Previews = {"a", "b", "c"};
    std::vector<std::string> seen;
    // The index moves on before it is used: the first call gives b at index 1, the second c at 2,
    // the third wraps to a at 0, and the fourth gives b again.
    for (int i = 0; i < 4; ++i) seen.push_back(map.OrderedPreview());
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "a", "b"}));
    EXPECT_TRUE(Logs().Contains("Preview index : 2"));
    // Random picks are checked for membership only, and repeated so that an index outside the list
    // is likely to show.
    for (int i = 0; i < 20; ++i) {
        const std::string preview = map.RandomPreview();
        EXPECT_TRUE(preview == "a" || preview == "b" || preview == "c") << preview;
    }
}
