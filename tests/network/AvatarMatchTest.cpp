// Avatars of three clients in one room on the in-process room server: every client holds one
// avatar per member (view id member x 1000 + 1), the same weapon instances and the same records.
// What one client's avatar does, every client's copy shows; forged calls change nothing anywhere.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "backend/WeaponWireRecord.h"
#include "combat/CharacterProps.h"
#include "combat/DamageManager.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "match/SpawnManager.h"
#include "match/SpawnPoint.h"
#include "match/modes/BasicGameMode.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/realtime/IRoomClient.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MatchSession.h"
#include "tests/support/MatchWorld.h"
#include "tests/support/ViewTemplates.h"

namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::CustomDataTable;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;
using torvex::test::BusRecorder;
using torvex::test::MatchSession;
using torvex::test::MatchSessionOptions;

constexpr uint8_t kRifle = 1;
constexpr uint8_t kBomb = 21;
constexpr int16_t kRifleInstance = 7;
constexpr int16_t kBombInstance = 8;
constexpr int32_t kRifleDamage = 30;  // torso factor 1
constexpr uint8_t kTorso = 2;
constexpr uint8_t kHead = 3;
const glm::vec3 kOutOfSight(0.0f, -1000.0f, 0.0f);

int32_t ViewOf(int32_t playerId) { return playerId * 1000 + 1; }

PlayerTeam TeamOf(int32_t playerId) { return playerId == 2 ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam; }

// What one client's world holds of the match.
struct ClientMatch {
    std::vector<engine::Ref<PlayerNetwork>> avatars;  // by player id - 1
    std::unique_ptr<BusRecorder<EventPlayerKilled, PlayerKilldData>> kills;
};

class AvatarMatch : public testing::Test {
protected:
    void TearDown() override {
        for (int i = 0; i < session.ClientCount(); ++i) session.Run(i, [this, i](engine::World&) { match[i].kills.reset(); });
    }

    // Client 0 creates the room, the first `members` clients are in it, each with the match scene
    // and one avatar per member.
    void StartMatch(int members) {
        for (int i = 0; i < members; ++i) Join(i);
        for (int i = 0; i < members; ++i) BuildScene(i, members);
        session.StepFrames(2);
    }

    void Join(int client) { session.EnterRoom(client); }

    // The match scene with every player's record and weapons; the test plays without the join
    // handshake, so the scene's messages resume at once.
    void BuildScene(int client, int members) {
        session.BuildScene(client);
        session.Run(client, [&](engine::World&) {
            realtime::IRoomClient& room = session.RoomClient(client);
            const int32_t local = room.LocalMemberId();
            GameNetworkManager& network = session.Session(client);
            network.SetLocalPlayerID(local);
            network.SetIsMaster(room.IsMaster());
            PlayerStatManager* stats = session.Scene(client).Stats;
            for (int32_t id = 1; id <= 3; ++id) {
                // Every client holds every player's rifle, and player 3 carries the bomb.
                auto owner = std::make_shared<OwnerProfile>("Player" + std::to_string(id), "b" + std::to_string(id),
                                                            static_cast<int16_t>(id));
                PlayerStats* record = stats->Add(id, std::make_shared<PlayerBackendData>("b" + std::to_string(id)));
                record->Name = "Player" + std::to_string(id);
                record->SetPlayerTeamValue(TeamOf(id));
                PlayerWeaponData::Create(kRifle, kRifleInstance, static_cast<int16_t>(id), 1, 0, owner);
                if (id == 3) PlayerWeaponData::Create(kBomb, kBombInstance, 3, 1, 0, owner);
            }
            ClientMatch& mine = match[client];
            mine.kills = std::make_unique<BusRecorder<EventPlayerKilled, PlayerKilldData>>(
                [](const EventPlayerKilled& m) { return m.PlayerKillData(); });
            for (int32_t id = 1; id <= members; ++id) mine.avatars.emplace_back(MakeAvatar(id, id == local));
            room.SetMessageQueueRunning(true);
        });
    }

    // The rifle and the bomb in the roster and the catalog, as the loading scene would leave them.
    static void InstallWeapons(engine::World& world) {
        auto* data = engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
        data->SetSettings(std::make_shared<BackendDataSettings>());
        torvex::test::ReplaceSettings(std::make_shared<WeaponsSettings>());
        for (const auto& [id, type, slot] : {std::tuple{kRifle, "Rifle", "Primary"}, std::tuple{kBomb, "Special", "Special"}}) {
            WeaponRosterLoader loader(world.GetAssets());
            const auto loaded = loader.ReadWeapon(
                {{"ID", id},
                 {"Name", "Weapon"},
                 {"WeaponType", type},
                 {"SlotType", slot},
                 {"Skins", nlohmann::json::array({torvex::test::SkinJson(id, 0, "Factory")})}}, "avatar test weapon");
            Settings<WeaponsSettings>::Instance().AllWeaponData.push_back(loaded.Weapon);
            CustomDataTable table{{"Total_Level_Count", "2"}, {"Price", "100"}};
            for (const char* level : {"L1_", "L2_"}) {
                table[std::string(level) + "Damage"] = std::to_string(kRifleDamage);
                table[std::string(level) + "AmmoPerClip"] = "30";
                table[std::string(level) + "MaxAmmo"] = "90";
                table[std::string(level) + "FireRate"] = "0.1";
                table[std::string(level) + "Range"] = "100";
                table[std::string(level) + "SC"] = "0";
                table[std::string(level) + "HC"] = "-1";
                table[std::string(level) + "R_PlayerLevel"] = "1";
            }
            data->WeaponCatalogItems()[id] =
                std::make_shared<CatalogWeaponData>("Weapon", loaded.Weapon, std::vector<std::string>{}, table);
        }
    }

    static MatchSessionOptions Options() {
        MatchSessionOptions options;
        options.mode = GameModeTypes::TDM;
        auto mode = std::make_shared<BasicGameMode>();
        mode->_type = GameModeTypes::TDM;
        mode->SetDamageManager(std::make_shared<DamageManager>());
        options.modeAsset = mode;
        options.beforeScene = [](int, engine::World& world) { InstallWeapons(world); };
        return options;
    }

    static PlayerNetwork* MakeAvatar(int32_t id, bool isMine) {
        engine::GameObject* object = engine::GameObject::Create("Avatar" + std::to_string(id));
        object->GetTransform()->SetPosition({static_cast<float>(id) * 10.0f, 0.0f, 0.0f});
        engine::GameObject* camera = engine::GameObject::Create("Camera", object->GetTransform());
        camera->GetTransform()->SetLocalPosition({0.0f, 1.6f, 0.0f});
        engine::GameObject::Create("Character", object->GetTransform())->AddComponent<CharacterProps>();
        PlayerNetwork* avatar = object->AddComponent<PlayerNetwork>();
        avatar->SetPlayerMainCameraTransform(camera->GetTransform());
        auto* adapter = object->AddComponent<PlayerNetworkHandlerRealtime>();
        adapter->SetViewId(ViewOf(id));
        adapter->SetIsMine(isMine);
        avatar->Init(id, isMine);
        return avatar;
    }

    void On(int client, const std::function<void(realtime::IRoomClient&)>& fn) {
        session.Run(client, [&](engine::World&) { fn(session.RoomClient(client)); });
    }
    // On that client, its copy of that player's avatar.
    void WithAvatar(int client, int32_t playerId, const std::function<void(PlayerNetwork&)>& fn) {
        session.Run(client, [&](engine::World&) { fn(*match[client].avatars.at(playerId - 1).Get()); });
    }
    PlayerNetworkHandlerRealtime& Adapter(PlayerNetwork& avatar) {
        return *avatar.GetGameObject()->GetComponent<PlayerNetworkHandlerRealtime>();
    }
    std::vector<int16_t> HealthOf(int32_t playerId, int members = 3) {
        std::vector<int16_t> health;
        for (int i = 0; i < members; ++i) WithAvatar(i, playerId, [&](PlayerNetwork& a) { health.push_back(a.Stats()->Health); });
        return health;
    }
    void SetHealth(int32_t playerId, int16_t health, int members = 3) {
        for (int i = 0; i < members; ++i) WithAvatar(i, playerId, [&](PlayerNetwork& a) { a.Stats()->Health = health; });
    }
    std::vector<size_t> KillCounts(int members = 3) {
        std::vector<size_t> counts;
        for (int i = 0; i < members; ++i) session.Run(i, [&](engine::World&) { counts.push_back(match[i].kills->Seen().size()); });
        return counts;
    }
    glm::vec3 PositionOf(int client, int32_t playerId) {
        glm::vec3 p;
        WithAvatar(client, playerId, [&](PlayerNetwork& a) { p = a.GetTransform()->Position(); });
        return p;
    }
    // The 12 bytes of a registered instance on that client, with the level changed when asked.
    std::vector<uint8_t> RecordOf(int client, int16_t owner, int16_t instance, uint8_t weapon, int level = -1) {
        std::vector<uint8_t> bytes;
        session.Run(client, [&](engine::World&) {
            const auto registered = PlayerWeaponData::Find(
                PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(owner, instance, weapon));
            const auto wire = PlayerWeaponData::Serialize(registered);
            bytes.assign(wire->begin(), wire->end());
        });
        if (level >= 0) bytes[1] = static_cast<uint8_t>(level);
        return bytes;
    }
    // The master's answer to a spawn request of the player: "RPC_SetPlayerPosition" with a point
    // of the map, to every client; the player's own client respawns there.
    void PlaceByMaster(int32_t playerId) {
        session.Run(0, [&](engine::World&) {
            const auto points = SpawnManager::Instance()->SharedSpawnPoints();
            ASSERT_FALSE(points.empty());
            session.Session(0).NetworkHandler()->ResultSpawn(playerId, points.front()->ID);
        });
        session.StepFrames(10);
    }
    // A call without arguments on a player's avatar view, sent by that client to the others.
    void SendRawToOthers(int client, int32_t avatar, const std::string& method) {
        On(client, [&](realtime::IRoomClient& c) { c.SendCall(ViewOf(avatar), method, realtime::RpcTarget::Others, {}); });
    }
    // A call on a player's avatar view, sent by that client straight through the room.
    void SendRaw(int client, int32_t victim, const std::string& method, int32_t shooter, std::vector<uint8_t> record,
                 uint8_t bodyPart) {
        On(client, [&](realtime::IRoomClient& c) {
            realtime::Value weapon;
            if (!record.empty()) weapon = realtime::CustomValue{WeaponWireRecord::kCustomTypeCode, record};
            c.SendCall(ViewOf(victim), method, realtime::RpcTarget::All, {shooter, weapon, bodyPart});
        });
    }

    std::array<ClientMatch, 3> match;  // outlives the worlds' use of it
    MatchSession session{3, Options()};
};

TEST_F(AvatarMatch, AHitGivesEveryClientTheSameHealthAndADeathIsCountedOnceEverywhere) {
    StartMatch(3);
    struct Case {
        int16_t health;
        int16_t expected;  // 0: the hit kills
    };
    for (const Case& c : {Case{31, 1}, Case{30, 0}}) {
        SetHealth(2, c.health);
        // Player 1 (Blue) hits player 2 (Red) on the torso with its rifle.
        WithAvatar(0, 2, [](PlayerNetwork& victim) {
            victim.DamagePlayer(PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(1, kRifleInstance, kRifle),
                                kTorso, 1);
        });
        session.StepFrames(10);
        EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, c.expected)) << c.health;
    }
    // The shooter's and the bystander's clients kill at once, the victim's announces it; each
    // counts the death once.
    EXPECT_EQ(KillCounts(), (std::vector<size_t>{1, 1, 1}));
    for (int i = 0; i < 3; ++i) {
        WithAvatar(i, 2, [&](PlayerNetwork& victim) {
            EXPECT_TRUE(victim.PlayerKilled());
            EXPECT_EQ(victim.GetGameObject()->Layer(), PlayerNetwork::kDeadLayer);
            const PlayerKilldData kill = match[i].kills->Seen().at(0);
            EXPECT_EQ(kill.KillerID(), 1);
            EXPECT_EQ(kill.VictimID(), 2);
            EXPECT_EQ(kill.KillerTeam(), PlayerTeam::BlueTeam);
            EXPECT_EQ(kill.WeaponId(), kRifle);
            EXPECT_EQ(victim.Stats()->GetSavedDamage(1), 60);
        });
    }
    // A dead avatar takes no more damage: a shooter's client sends none, and a call changes nothing.
    WithAvatar(2, 2, [](PlayerNetwork& victim) {
        victim.DamagePlayer(PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(3, kRifleInstance, kRifle),
                            kHead, 3);
    });
    SendRaw(0, 2, "RPC_DamagePlayer", 1, RecordOf(0, 1, kRifleInstance, kRifle), kHead);
    session.StepFrames(10);
    EXPECT_EQ(KillCounts(), (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 0));
}

TEST_F(AvatarMatch, TeammateShotsSendNothingAndAFallIsAlwaysSent) {
    StartMatch(3);
    // Players 1 and 3 are Blue: 1's shot on 3 is not sent.
    WithAvatar(0, 3, [](PlayerNetwork& mate) {
        mate.DamagePlayer(PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(1, kRifleInstance, kRifle), kTorso, 1);
    });
    // Player 3 falls: 12 damage, no weapon record, on every client.
    WithAvatar(2, 3, [](PlayerNetwork& self) { self.DamagePlayer(-1, 12); });
    session.StepFrames(10);
    EXPECT_EQ(HealthOf(3), std::vector<int16_t>(3, 88));
}

TEST_F(AvatarMatch, ForgedDamageAndKillCallsChangeNothingOnAnyClient) {
    StartMatch(3);
    const auto rifleOf1 = RecordOf(0, 1, kRifleInstance, kRifle);
    const auto rifleOf3 = RecordOf(2, 3, kRifleInstance, kRifle);
    struct Case {
        const char* name;
        int sender;  // client index; the member id is one more
        const char* method;
        int32_t shooter;
        std::vector<uint8_t> record;
        uint8_t bodyPart;
    };
    const Case forged[] = {
        {"shooter is not the sender", 2, "RPC_DamagePlayer", 1, rifleOf1, kHead},
        {"another owner's weapon", 2, "RPC_DamagePlayer", 3, rifleOf1, kHead},
        {"a level the instance does not have", 2, "RPC_DamagePlayer", 3, RecordOf(2, 3, kRifleInstance, kRifle, 2), kHead},
        {"an unregistered instance", 2, "RPC_DamagePlayer", 3, [&] {
             auto r = rifleOf3;
             r[8] = 99;
             return r;
         }(), kHead},
        {"raw damage on another's avatar", 2, "RPC_DamagePlayer", 3, {}, 200},
        {"the bomb from a client that is not master", 1, "RPC_DamagePlayer", 3, RecordOf(1, 3, kBombInstance, kBomb), 0},
        {"a kill from another than the owner", 2, "RPC_KillPlayer", 3, rifleOf3, kHead},
        {"a kill from the master", 0, "RPC_KillPlayer", 1, rifleOf1, kHead},
    };
    for (const Case& c : forged) {
        SendRaw(c.sender, 2, c.method, c.shooter, c.record, c.bodyPart);
        session.StepFrames(5);
        EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 100)) << c.name;
        EXPECT_EQ(KillCounts(), (std::vector<size_t>{0, 0, 0})) << c.name;
    }
    // The forged level never replaced the registered instance.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RecordOf(i, 3, kRifleInstance, kRifle)[1], 1) << i;
    }

    // The master's bomb damage names the carrier (3) as shooter and passes: distance 25 is 37.
    SendRaw(0, 2, "RPC_DamagePlayer", 3, RecordOf(0, 3, kBombInstance, kBomb), 25);
    session.StepFrames(5);
    EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 63));
}

TEST_F(AvatarMatch, RemoteAvatarsFollowTheStreamAndStayOutOfSightAfterARespawn) {
    StartMatch(3);
    // Every client finds each player's transform by id (spawn distances read it).
    for (int i = 0; i < 3; ++i) {
        for (int32_t player = 1; player <= 3; ++player) {
            WithAvatar(i, player, [&](PlayerNetwork& a) {
                const auto& transforms = GameNetworkManager::Instance().AllTransformList;
                const auto it = transforms.find(player);
                ASSERT_NE(it, transforms.end()) << "client " << i << ", player " << player;
                EXPECT_EQ(it->second.Get(), a.GetTransform());
            });
        }
    }
    // Player 1 steps a little: the others ease toward it.
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.GetTransform()->SetPosition({11.0f, 0.0f, 0.0f}); });
    ASSERT_TRUE(session.StepUntil([&] { return PositionOf(1, 1).x > 10.5f; }, 120));
    EXPECT_LT(PositionOf(1, 1).x, 11.01f);
    session.StepFrames(60);
    EXPECT_NEAR(PositionOf(2, 1).x, 11.0f, 0.01f);

    // A jump beyond 4 units is taken at once on the next update.
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.GetTransform()->SetPosition({30.0f, 0.0f, 5.0f}); });
    // The clients step on threads of their own, so each copy may get the update a frame apart.
    ASSERT_TRUE(session.StepUntil([&] { return PositionOf(1, 1).x > 11.5f && PositionOf(2, 1).x > 11.5f; }, 120));
    for (int i : {1, 2}) {
        EXPECT_NEAR(PositionOf(i, 1).x, 30.0f, 0.05f) << i;
        EXPECT_NEAR(PositionOf(i, 1).z, 5.0f, 0.05f) << i;
    }

    // Player 1 dies: the copies stay where it died, while its owner moves the avatar away.
    SetHealth(1, 10);
    WithAvatar(1, 1, [](PlayerNetwork& a) {
        a.DamagePlayer(PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(2, kRifleInstance, kRifle), kTorso, 2);
    });
    session.StepFrames(5);
    ASSERT_EQ(KillCounts(), (std::vector<size_t>{1, 1, 1}));
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.GetTransform()->SetPosition({-20.0f, 2.0f, -20.0f}); });
    session.StepFrames(30);
    EXPECT_NEAR(PositionOf(1, 1).x, 30.0f, 0.05f);
    EXPECT_NEAR(PositionOf(2, 1).z, 5.0f, 0.05f);

    // The respawn: out of sight on the others for 0.4 s after the last frame that found it dead.
    for (int i : {1, 2}) WithAvatar(i, 1, [](PlayerNetwork& a) { a.AllowNextRespawn(); });
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.OnPlayerSpawn(); });
    ASSERT_TRUE(session.StepUntil([&] { return PositionOf(1, 1) == kOutOfSight; }, 30));
    session.StepFrames(18);  // 0.3 s
    EXPECT_EQ(PositionOf(1, 1), kOutOfSight);
    EXPECT_EQ(PositionOf(2, 1), kOutOfSight);
    ASSERT_TRUE(session.StepUntil([&] { return PositionOf(1, 1) != kOutOfSight; }, 30));
    ASSERT_TRUE(session.StepUntil([&] { return glm::distance(PositionOf(1, 1), glm::vec3(-20.0f, 2.0f, -20.0f)) < 0.1f; }, 240));
    for (int i = 0; i < 3; ++i) {
        WithAvatar(i, 1, [](PlayerNetwork& a) {
            EXPECT_FALSE(a.PlayerKilled());
            EXPECT_EQ(a.Stats()->Health, 100);
        });
    }
}

TEST_F(AvatarMatch, ALateJoinerGetsTheViewBeforeTheStreamAndNotAfterIt) {
    StartMatch(2);
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.GetTransform()->SetPosition({5.0f, 0.0f, 5.0f}); });
    session.StepFrames(30);
    Join(2);
    BuildScene(2, 2);
    session.StepFrames(2);
    session.Run(2, [this](engine::World&) {
        // The new client places player 1's avatar where it thinks it is, far away.
        match[2].avatars[0].Get()->GetTransform()->SetPosition({-40.0f, 0.0f, 0.0f});
    });
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.SendViewUpdateForNewPlayer(3); });
    ASSERT_TRUE(session.StepUntil([&] {
        bool got = false;
        WithAvatar(2, 1, [&](PlayerNetwork& a) { got = Adapter(a).LastDataReceivedTime() >= 0.0; });
        return got;
    }, 60));
    WithAvatar(2, 1, [&](PlayerNetwork& a) { EXPECT_EQ(Adapter(a).ReceivedPosition(), glm::vec3(5.0f, 0.0f, 5.0f)); });
    ASSERT_TRUE(session.StepUntil([&] { return glm::distance(PositionOf(2, 1), glm::vec3(5.0f, 0.0f, 5.0f)) < 0.05f; }, 240));

    // Once the stream has begun a view update is ignored.
    WithAvatar(0, 1, [](PlayerNetwork& a) { a.GetTransform()->SetPosition({6.0f, 0.0f, 5.0f}); });
    ASSERT_TRUE(session.StepUntil([&] { return PositionOf(2, 1).x > 5.5f; }, 120));
    WithAvatar(0, 1, [](PlayerNetwork& a) {
        a.GetTransform()->SetPosition({-3.0f, 0.0f, 0.0f});
        a.SendViewUpdateForNewPlayer(3);
        a.GetTransform()->SetPosition({6.0f, 0.0f, 5.0f});
    });
    session.StepFrames(30);
    EXPECT_NEAR(PositionOf(2, 1).x, 6.0f, 0.05f);
}

// The victim's own client announces the death, but it is no witness of who caused it: each
// client credits only a killer whose damage it applied to the victim since his last respawn.
TEST_F(AvatarMatch, AKillCallCreditsOnlyAKillerWhoHurtTheVictimInThisLife) {
    StartMatch(3);
    const auto rifleOf1 = RecordOf(0, 1, kRifleInstance, kRifle);
    const auto killers = [&] {
        std::vector<std::vector<int32_t>> seen(3);
        for (int i = 0; i < 3; ++i) {
            session.Run(i, [&](engine::World&) {
                for (const PlayerKilldData& kill : match[i].kills->Seen()) seen[i].push_back(kill.KillerID());
            });
        }
        return seen;
    };
    // Player 2's client names player 1, who never hit him, then a player who does not exist.
    SendRaw(1, 2, "RPC_KillPlayer", 1, rifleOf1, kTorso);
    session.StepFrames(5);
    EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 0));
    PlaceByMaster(2);
    SendRaw(1, 2, "RPC_KillPlayer", 999, {}, kTorso);
    session.StepFrames(5);
    PlaceByMaster(2);
    EXPECT_TRUE(session.Logs(0).Contains(
        "Dropped remote call RPC_KillPlayer from player 2: player 1 did no damage to player 2 in this life"));

    // Player 1 hits him (30 of 100); then his client's kill names player 1, and every client credits it.
    WithAvatar(0, 2, [](PlayerNetwork& victim) {
        victim.DamagePlayer(PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(1, kRifleInstance, kRifle),
                            kTorso, 1);
    });
    session.StepFrames(10);
    ASSERT_EQ(HealthOf(2), std::vector<int16_t>(3, 70));
    SendRaw(1, 2, "RPC_KillPlayer", 1, rifleOf1, kTorso);
    session.StepFrames(5);

    // The respawn forgets that damage: the same claim credits nobody again.
    PlaceByMaster(2);
    SendRaw(1, 2, "RPC_KillPlayer", 1, rifleOf1, kTorso);
    session.StepFrames(5);
    EXPECT_EQ(killers(), std::vector<std::vector<int32_t>>(3, {2, 2, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        session.Run(i, [&](engine::World&) {
            EXPECT_EQ(session.Scene(i).Stats->Find(1)->KillCount, 1) << i;
            EXPECT_EQ(session.Scene(i).Stats->Find(2)->DeathCount, 1) << i;
        });
    }
}

// A respawn heals: it is taken from the owner only after the master placed that player, once per
// placement, whether the avatar was dead or (a new bomb round, a team change) alive.
TEST_F(AvatarMatch, ARespawnCallIsTakenOnlyAfterTheMastersPlacement) {
    StartMatch(3);
    SetHealth(2, 5);
    SendRawToOthers(1, 2, "RPC_PlayerRespawn");
    session.StepFrames(5);
    EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 5));
    EXPECT_TRUE(session.Logs(0).Contains(
        "Dropped remote call RPC_PlayerRespawn from player 2: the master has not placed player 2 since its last respawn"));

    // Placed by the master, his client respawns him and every client follows.
    PlaceByMaster(2);
    EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 100));

    // That placement is used up.
    SetHealth(2, 5);
    SendRawToOthers(1, 2, "RPC_PlayerRespawn");
    session.StepFrames(5);
    EXPECT_EQ(HealthOf(2), std::vector<int16_t>(3, 5));
}

// A copy eases from where it is toward what the stream says, so one value outside the world would
// hold it there for good: such an update is dropped, logged once, and the copy keeps its state.
TEST_F(AvatarMatch, StreamValuesOutsideTheWorldAreDroppedAndTheCopyKeepsItsLastGoodState) {
    StartMatch(2);
    WithAvatar(1, 2, [](PlayerNetwork& a) { a.GetTransform()->SetPosition({25.0f, 0.0f, 0.0f}); });
    ASSERT_TRUE(session.StepUntil([&] { return glm::distance(PositionOf(0, 2), glm::vec3(25.0f, 0.0f, 0.0f)) < 0.01f; }, 240));
    glm::vec3 aimBefore;
    WithAvatar(0, 2, [&](PlayerNetwork& a) { aimBefore = Adapter(a).ReceivedAimRotation(); });

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const glm::vec3 aim(25.0f, 1.6f, 100.0f);
    const struct {
        glm::vec3 position;
        glm::vec3 aim;
        uint8_t state;
        const char* why;
    } bad[] = {
        {{nan, 0.0f, 0.0f}, aim, 1, "a position outside the world"},
        {{0.0f, 1e30f, 0.0f}, aim, 1, "a position outside the world"},
        {{25.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -inf}, 1, "an aim point outside the world"},
        {{25.0f, 0.0f, 0.0f}, aim, 200, "movement state 200"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.why);
        for (int repeat = 0; repeat < 3; ++repeat) {
            On(1, [&](realtime::IRoomClient& room) { room.WriteStream(ViewOf(2), {c.position, c.aim, c.state}); });
            session.StepFrames(3);
        }
        WithAvatar(0, 2, [&](PlayerNetwork& a) {
            EXPECT_EQ(Adapter(a).ReceivedPosition(), glm::vec3(25.0f, 0.0f, 0.0f));
            EXPECT_EQ(Adapter(a).ReceivedAimRotation(), aimBefore);
            EXPECT_NE(Adapter(a).MovementState(), 200);
        });
        EXPECT_LT(glm::distance(PositionOf(0, 2), glm::vec3(25.0f, 0.0f, 0.0f)), 0.01f);
        EXPECT_EQ(session.Logs(0).CountContaining(std::string("Dropped a stream update from player 2: ") + c.why), 1);
    }

    // The owner's next moves are followed.
    for (const float x : {26.0f, 27.0f, 28.0f}) {
        WithAvatar(1, 2, [&](PlayerNetwork& a) { a.GetTransform()->SetPosition({x, 0.0f, 0.0f}); });
        session.StepFrames(5);
    }
    ASSERT_TRUE(session.StepUntil([&] { return glm::distance(PositionOf(0, 2), glm::vec3(28.0f, 0.0f, 0.0f)) < 0.01f; }, 240));
}

// The adapter reuses the argument buffers of one received call for the next: calls of other
// lengths and types in turn, and one dropped midway, must still arrive exactly as sent.
TEST_F(AvatarMatch, ReceivedCallsOfChangingShapesArriveExactlyAsSent) {
    StartMatch(2);
    const std::string longText(40, 'x');
    const realtime::Bytes record(12, 7);
    struct Case {
        std::vector<realtime::Value> sent;
        std::optional<std::vector<RpcArgument>> expected;  // none: dropped
    };
    using Sent = std::vector<realtime::Value>;
    using Args = std::vector<RpcArgument>;
    const realtime::Value weapon = realtime::CustomValue{WeaponWireRecord::kCustomTypeCode, record};
    const std::vector<Case> cases = {
        Case{Sent{weapon, int32_t{5}}, Args{std::vector<uint8_t>(record), int32_t{5}}},
        Case{Sent{longText}, Args{longText}},
        Case{Sent{}, Args{}},
        Case{Sent{int32_t{1}, realtime::Bytes{1, 2}, std::string("short"), uint8_t{3}},
             Args{int32_t{1}, std::vector<uint8_t>{1, 2}, std::string("short"), uint8_t{3}}},
        Case{Sent{realtime::Bytes{9}, 2.5}, std::nullopt},
        Case{Sent{std::string("after"), realtime::Bytes{}}, Args{std::string("after"), std::vector<uint8_t>{}}},
        Case{Sent{weapon}, Args{std::vector<uint8_t>(record)}},
    };
    WithAvatar(0, 2, [&](PlayerNetwork& avatar) {
        PlayerNetworkHandlerRealtime& adapter = Adapter(avatar);
        std::vector<std::vector<RpcArgument>> received;
        adapter.SetReceiver([&received](const PlayerNetworkCall& call) { received.push_back(call.Arguments); });
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(i);
            const size_t before = received.size();
            realtime::RemoteCall call;
            call.ViewId = ViewOf(2);
            call.Name = "RPC_ShapeProbe";
            call.Args = cases[i].sent;
            call.SenderId = 2;
            adapter.OnRemoteCall(call);
            if (!cases[i].expected) {
                EXPECT_EQ(received.size(), before);
                continue;
            }
            ASSERT_EQ(received.size(), before + 1);
            EXPECT_EQ(received.back(), *cases[i].expected);
        }
    });
}

}  // namespace
