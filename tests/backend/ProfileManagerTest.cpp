// The match scene's profile counter driven through the bus as a match drives it, against a real
// local backend: the exact public "ProfileData" it uploads at the match end, what counts in a bot
// match, the end waiting for the stored profile, and the made-up profiles of bots.
#include "backend/PlayerProfileManager.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/BackendDataSettings.h"
#include "backend/BackendLocalLayer.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/JsonHelper.h"
#include "core/events/EventEnemyHit.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/MatchEndSettings.h"
#include "menu/LevelSystem.h"
#include "match/PlayerStatManager.h"
#include "match/modes/BasicGameMode.h"
#include "network/GameNetworkManager.h"
#include "tests/backend/BackendWorld.h"
#include "tests/support/MatchWorld.h"

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendOperation;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::CustomDataTable;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;
using PlayerService::Local::BackendLocalLayer;

constexpr int32_t kLocal = 1;
constexpr int32_t kMate = 2;
constexpr int32_t kEnemy = 3;
constexpr int32_t kEnemy2 = 4;
constexpr uint8_t kPistol = 3;
constexpr uint8_t kRifle = 7;
constexpr uint8_t kShotgun = 12;
constexpr uint8_t kSubmachine = 20;
constexpr uint8_t kKnife = 9;

// A local player with a stored profile in a match scene: the weapons above in the settings and
// the catalog (3 levels each), the cached lifetime totals 40 kills and 30 deaths, owned rifle
// (skin 2, level 3) and shotgun (skin 1, level 2); the pistol and the submachine gun not owned.
class ProfileMatch : public MatchWorldOf<BackendWorld> {
protected:
    void SetUpWorld() override {
        MatchWorldOf<BackendWorld>::SetUpWorld();
        ASSERT_TRUE(Launch()) << Logs().Dump();
        id = BackendDataManager::LocalPlayerBackendID();
        Gateway().SetSettings(std::make_shared<BackendDataSettings>());

        auto weapons = std::make_shared<WeaponsSettings>();
        WeaponRosterLoader loader(World().GetAssets());
        for (auto [weaponId, type] : {std::pair{kPistol, "Pistol"}, std::pair{kRifle, "Rifle"},
                                      std::pair{kShotgun, "Shotgun"}, std::pair{kSubmachine, "Submachine"},
                                      std::pair{kKnife, "Melee"}}) {
            nlohmann::json json = {{"ID", weaponId},
                                   {"Name", "Weapon " + std::to_string(weaponId)},
                                   {"WeaponType", type},
                                   {"SlotType", std::string(type) == "Melee" ? "Melee" : "Primary"},
                                   {"Skins", nlohmann::json::array()}};
            for (int32_t skin = 0; skin < (weaponId == kRifle ? 3 : 1); ++skin) {
                json["Skins"].push_back({{"Index", skin}, {"DisplayName", "Skin " + std::to_string(skin)}});
            }
            const auto loaded = loader.ReadWeapon(json, "profile test weapon");
            weapons->AllWeaponData.push_back(loaded.Weapon);
            weapons->AllSkinData.insert(weapons->AllSkinData.end(), loaded.Skins.begin(), loaded.Skins.end());
        }
        ReplaceSettings(weapons);
        for (const auto& definition : weapons->AllWeaponData) {
            CustomDataTable table{{"Total_Level_Count", "3"}, {"Price", "100"}};
            for (const char* level : {"L1", "L2", "L3"}) {
                for (const char* key : {"_SC", "_HC", "_R_PlayerLevel", "_Damage", "_DeployTime", "_ReloadTime",
                                        "_AmmoPerClip", "_MaxAmmo", "_FireRate", "_Range", "_Spread", "_MovementSpeed"}) {
                    table[std::string(level) + key] = "1";
                }
            }
            Gateway().WeaponCatalogItems()[definition->ID()] =
                std::make_shared<CatalogWeaponData>("Weapon", definition, std::vector<std::string>{}, table);
        }

        auto modes = std::make_shared<GameModeSettings>();
        modes->_selectedGameMode = Mode;
        ReplaceSettings(modes);
        // The match controller adds the match to the cache at GameEnd as well.
        ReplaceSettings(std::make_shared<MatchEndSettings>());
        LevelSystem::SetRewardData(RewardData::Defaults());

        local = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        local->TotalKillCount = 40;
        local->TotalDeathCount = 30;
        owner = std::make_shared<OwnerProfile>("Ada", id, int16_t{kLocal});
        local->Weapons[kRifle] = PlayerWeaponData::Create(kRifle, 1, kLocal, 3, 2, owner);
        local->Weapons[kShotgun] = PlayerWeaponData::Create(kShotgun, 2, kLocal, 2, 1, owner);
        client->ClearCalls();
    }

    // The match scene the counter lives in, the mode deciding the result by team kills; the test
    // moves the match and switches the weapons, so the scene's bridge announces nothing, nobody
    // joins a team and the loadout stays still. The scene's loadout holds the authored bomb.
    MatchSceneObjects OpenMatch() {
        constexpr const char* kBombFile = "weapons/bomb.json";
        WeaponRosterLoader loader(World().GetAssets());
        Settings<WeaponsSettings>::Instance().AllWeaponData.push_back(
            loader.ReadWeapon(World().GetAssets().ReadJson(kBombFile), kBombFile).Weapon);
        auto mode = std::make_shared<BasicGameMode>();
        mode->_type = Mode;
        const MatchSceneObjects scene = BuildMatch({.Mode = mode});
        HoldBackendBridge(scene);
        RemoveTeamPanel(scene);
        scene.Loadout->SetEnabled(false);
        scene.Session->SetLocalPlayerID(kLocal);
        return scene;
    }

    void StartMatch() {
        const MatchSceneObjects scene = OpenMatch();
        PlayerStatManager* stats = scene.Stats;
        stats->Add(kLocal, std::make_shared<PlayerBackendData>(id));
        for (int32_t player : {kMate, kEnemy, kEnemy2}) stats->Add(player, std::make_shared<PlayerBackendData>("p"));
        for (auto [player, team] : {std::pair{kLocal, PlayerTeam::BlueTeam}, std::pair{kMate, PlayerTeam::BlueTeam},
                                    std::pair{kEnemy, PlayerTeam::RedTeam}, std::pair{kEnemy2, PlayerTeam::RedTeam}}) {
            stats->Find(player)->SetPlayerTeamValue(team);
        }
        manager = scene.Controller->GetGameObject()->AddComponent<PlayerProfileManager>();
        ASSERT_TRUE(StepUntil([&] { return manager->HasLocalProfile(); })) << Logs().Dump();
    }

    void StoreProfile(const std::string& text) {
        bool stored = false;
        Gateway().RequestUpdatePlayerCustomData(
            "ProfileData", text, [&](const std::string&) { stored = true; }, nullptr,
            platform::backend::UserDataPermission::Public);
        ASSERT_TRUE(StepUntil([&] { return stored; }));
    }

    // A weapon instance of the player, as the loadout holds it.
    std::shared_ptr<PlayerWeaponData> Weapon(uint8_t weaponId, int32_t player = kLocal) {
        return PlayerWeaponData::Create(weaponId, 1, static_cast<int16_t>(player), 1, 0, owner);
    }
    void Switch(uint8_t weaponId) { EventManager::Send(EventStartWeaponSwitch::Create(Weapon(weaponId))); }
    void Shoot(int32_t shooter, uint8_t weaponId, int times = 1) {
        const auto weapon = Weapon(weaponId, shooter);
        for (int i = 0; i < times; ++i) {
            EventManager::Send(EventPlayerShoot::Create(ShootData(shooter, PlayerTeam::None, weapon, {}, false, {},
                                                                  {glm::vec3(0, 0, 1)}, 100.0f, shooter == kLocal,
                                                                  false)));
        }
    }
    static void Hit(int32_t shooter, int32_t victim, int times = 1) {
        for (int i = 0; i < times; ++i) EventManager::Send(EventEnemyHit::Create(EnemyHitData(shooter, victim)));
    }
    static void Kill(int32_t killer, int32_t victim, uint8_t weaponId, bool headshot) {
        const auto team = [](int32_t player) {
            return player == kLocal || player == kMate ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam;
        };
        // The victim held the same weapon, so the analytics of the death find it in the catalog.
        PlayerKilldData data(killer, team(killer), victim, team(victim), 0, weaponId, headshot ? 3 : 2);
        data.SetWeaponId(weaponId);
        EventManager::Send(EventPlayerKilled::Create(data));
    }
    static void State(GameStates state) { EventManager::Send(EventGameStateChange::Create(state)); }

    // The local player's stored profile as another player's client reads it from public data.
    std::string ReadAsOther() {
        platform::backend::LocalBackendClient other(server);
        platform::backend::DeviceLoginRequest request;
        request.DeviceId = "TXreader";
        request.CreateAccount = true;
        request.TitleId = BackendLoginManager::BACKEND_TITLE_ID();
        bool in = false;
        other.LoginWithDeviceId(request, [&](const platform::backend::LoginResult&) { in = true; }, nullptr);
        EXPECT_TRUE(StepUntil([&] { return in; }));
        platform::backend::IBackendClient::SetCurrent(&other);
        std::optional<std::string> text;
        PlayerProfileManager::RequestPlayerProfile(id, [&](const std::string& t) { text = t; },
                                                   [](const std::string& e) { ADD_FAILURE() << e; });
        StepUntil([&] { return text.has_value(); });
        platform::backend::IBackendClient::SetCurrent(client.get());
        return text.value_or("");
    }

    int Uploads() { return client->CountCalls(BackendOperation::UpdateUserData); }

    GameModeTypes Mode = GameModeTypes::TDM;
    std::string id;
    engine::Ref<BackendLocalLayer> local;
    engine::Ref<PlayerProfileManager> manager;
    std::shared_ptr<OwnerProfile> owner;
};

constexpr const char* kStored =
    "{\"Kill\":5,\"StatisticsKill\":40,\"Death\":3,\"StatisticsDeath\":30,\"Win\":1,\"Lose\":1,\"Match\":2,"
    "\"Headshot\":1,\"ShotAccuracy\":0.125,\"TimePlayed\":0.5,\"UsedWeapons\":{"
    "\"3\":{\"weaponID\":3,\"skinID\":0,\"Level\":1,\"UseCount\":1,\"Accuracy\":1.0,\"Kill\":4},"
    "\"7\":{\"weaponID\":7,\"skinID\":0,\"Level\":1,\"UseCount\":1,\"Accuracy\":0.25,\"Kill\":2}}}";

WORLD_TEST_F(ProfileMatch, AScriptedMatchUploadsTheMergedPublicProfile) {
    StoreProfile(kStored);
    StartMatch();
    const int before = Uploads();
    for (int32_t player : {kLocal, kMate, kEnemy, kEnemy2}) EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(player)));
    State(GameStates::Playing);

    Switch(kRifle);
    Shoot(kLocal, kRifle, 4);
    Hit(kLocal, kEnemy, 2);
    Shoot(kMate, kShotgun, 3);  // another player's shots and hits count nothing
    Hit(kMate, kEnemy, 2);
    Kill(kLocal, kEnemy, kRifle, true);

    Switch(kShotgun);  // the rifle's period closes at 2 / 4
    Shoot(kLocal, kShotgun, 2);  // 7 pellets each
    Hit(kLocal, kEnemy2, 7);
    Kill(kEnemy, kLocal, kRifle, true);      // a death
    Kill(kMate, kEnemy2, kShotgun, true);    // another player's kill: nothing
    Kill(kLocal, kLocal, kShotgun, false);   // self-kill: a death, no kill
    Kill(kLocal, kEnemy2, kKnife, false);    // knife never drawn: a kill, no weapon kill

    Switch(kPistol);      // the shotgun's period closes at 7 / 14; the pistol is never fired
    Switch(kSubmachine);  // never fired and not in the stored profile: not added
    StepSeconds(900.0f, 0.25f);
    ASSERT_EQ(Uploads(), before) << "nothing is written before the match ends";
    State(GameStates::GameEnd);
    ASSERT_TRUE(StepUntil([&] { return Uploads() == before + 1; }));

    // Averages use the counts before this match; the rifle and shotgun take the owned skin and
    // level; the lifetime totals are the cached ones plus this match's record (the self-kill is
    // no death there).
    EXPECT_EQ(ReadAsOther(),
              "{\"Kill\":7,\"StatisticsKill\":42,\"Death\":5,\"StatisticsDeath\":31,\"Win\":2,\"Lose\":1,\"Match\":3,"
              "\"Headshot\":2,\"ShotAccuracy\":0.25,\"TimePlayed\":0.75,\"UsedWeapons\":{"
              "\"3\":{\"weaponID\":3,\"skinID\":0,\"Level\":1,\"UseCount\":2,\"Accuracy\":0.5,\"Kill\":4},"
              "\"7\":{\"weaponID\":7,\"skinID\":2,\"Level\":3,\"UseCount\":2,\"Accuracy\":0.375,\"Kill\":3},"
              "\"12\":{\"weaponID\":12,\"skinID\":1,\"Level\":2,\"UseCount\":1,\"Accuracy\":0.5,\"Kill\":0}}}");

    // A repeated end, and whatever comes after it, neither counts nor writes again.
    State(GameStates::GameEnd);
    Kill(kLocal, kEnemy, kRifle, true);
    StepFrames(5);
    EXPECT_EQ(Uploads(), before + 1);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST_F(ProfileMatch, OnlyTheLocalPlayersHitsCountExceptInABotMatch) {
    struct Case {
        GameModeTypes mode;
        const char* accuracy;  // 4 local shots; 1 local hit and 2 of a bot
    };
    for (const Case& c : {Case{GameModeTypes::TDM, "0.25"}, Case{GameModeTypes::AI, "0.75"}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Mode = c.mode;
        RestartWorld();
        StartMatch();
        EXPECT_EQ(manager->InAIMode(), c.mode == GameModeTypes::AI);
        const int before = Uploads();
        State(GameStates::Playing);
        Switch(kRifle);
        Shoot(kLocal, kRifle, 4);
        Shoot(kEnemy, kRifle, 3);
        Hit(kLocal, kEnemy);
        Hit(kEnemy, kLocal, 2);
        State(GameStates::GameEnd);
        ASSERT_TRUE(StepUntil([&] { return Uploads() == before + 1; }));
        const nlohmann::json uploaded = nlohmann::json::parse(ReadAsOther());
        EXPECT_EQ(uploaded.at("ShotAccuracy").dump(), c.accuracy);
        EXPECT_EQ(uploaded.at("Lose"), 1) << "a tie on team kills is lost";
        EXPECT_EQ(uploaded.at("UsedWeapons").at("7").at("Accuracy").dump(), c.accuracy);
    }
}

WORLD_TEST_F(ProfileMatch, TheMatchEndWaitsForTheStoredProfileWhoseFailedReadIsAskedAgain) {
    StoreProfile(kStored);
    client->FailNext(BackendOperation::GetUserData, 2, BackendError(BackendErrorCode::InternalServerError, "down"));
    const MatchSceneObjects scene = OpenMatch();
    scene.Stats->Add(kLocal, std::make_shared<PlayerBackendData>(id));
    manager = scene.Controller->GetGameObject()->AddComponent<PlayerProfileManager>();
    const int before = Uploads();

    StepFrames(2);
    Kill(kLocal, kEnemy, kRifle, true);
    State(GameStates::GameEnd);
    StepFrames(10);
    EXPECT_FALSE(manager->HasLocalProfile());
    EXPECT_EQ(Uploads(), before) << "a profile of one match would replace the stored one";

    ASSERT_TRUE(StepUntil([&] { return Uploads() == before + 1; }, 6000)) << Logs().Dump();
    EXPECT_EQ(client->CountCalls(BackendOperation::GetUserData), 3);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 1) << "logged once per outage\n" << Logs().Dump();
    const nlohmann::json uploaded = nlohmann::json::parse(ReadAsOther());
    EXPECT_EQ(uploaded.at("Kill"), 6);
    EXPECT_EQ(uploaded.at("Headshot"), 2);
    EXPECT_EQ(uploaded.at("Match"), 3);
    EXPECT_EQ(uploaded.at("StatisticsKill"), 41);
    EXPECT_EQ(uploaded.at("UsedWeapons").size(), 2u) << "the stored weapons are kept";
}

WORLD_TEST_F(ProfileMatch, ABotProfileHasDistinctWeaponsAndConsistentTotals) {
    const auto& all = Settings<WeaponsSettings>::Instance().AllWeaponData;
    const std::set<int32_t> firearms{kPistol, kRifle, kShotgun, kSubmachine};
    const std::vector<std::shared_ptr<WeaponData>> two{all[0], all[1]};
    struct Case {
        const std::vector<std::shared_ptr<WeaponData>>* weapons;
        int32_t count;
        std::set<int32_t> from;  // where the weapons may come from
        size_t made;
    };
    const Case cases[] = {
        {nullptr, 3, firearms, 3},
        {&two, 3, firearms, 3},  // too few given: every firearm is a candidate, never the knife
        {&two, 2, {all[0]->ID(), all[1]->ID()}, 2},
        {nullptr, 9, firearms, 4},  // the candidates run out
    };
    for (int round = 0; round < 20; ++round) {
        for (const Case& c : cases) {
            const ProfileData profile = PlayerProfileManager::CreateRandomProfileData(c.weapons, c.count);
            ASSERT_EQ(profile.UsedWeapons.size(), c.made);
            EXPECT_GE(profile.Kill, 10);
            EXPECT_LE(profile.Kill, 14);
            EXPECT_GE(profile.Death, 10);
            EXPECT_LE(profile.Death, 24);
            EXPECT_EQ(profile.StatisticsKill, profile.Kill);
            EXPECT_EQ(profile.StatisticsDeath, profile.Death);
            EXPECT_EQ(profile.Match, profile.Win + profile.Lose);
            EXPECT_LE(profile.Win, 9);
            EXPECT_LE(profile.Lose, 9);
            EXPECT_LT(profile.Headshot, profile.Kill);
            EXPECT_EQ(profile.TimePlayed, static_cast<float>(profile.Match) * 0.667f);
            for (const auto& [weaponId, stat] : profile.UsedWeapons) {
                EXPECT_TRUE(c.from.contains(weaponId)) << weaponId;
                EXPECT_EQ(stat.weaponID, weaponId);
                EXPECT_TRUE(stat.skinID >= 0 && stat.skinID < (weaponId == kRifle ? 3 : 1)) << stat.skinID;
                EXPECT_TRUE(stat.Level == 1 || stat.Level == 2);
                EXPECT_GE(stat.Kill, 1);
                EXPECT_LE(stat.Kill, profile.Kill / 3 - 1);
                EXPECT_GE(stat.Accuracy, 0.05f);
                EXPECT_LE(stat.Accuracy, 0.6f);
            }
        }
    }
}

}  // namespace
}  // namespace torvex::test
