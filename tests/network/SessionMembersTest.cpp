// Room members coming and going during a match: the member list, what a leave raises, the master
// switch at game end, team changes and the ping broadcast.
#include "backend/BackendDataManager.h"
#include "backend/RealtimeHelper.h"
#include "combat/DamageManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/TeamSelectPanel.h"
#include "network/GameNetworkManager.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "platform/backend/BackendOperation.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/MatchSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using torvex::test::MatchSession;
using torvex::test::MatchSessionOptions;

// Each client holds the backend data manager the loading scene leaves, without any member's record.
MatchSessionOptions WithBackendData() {
    MatchSessionOptions options;
    options.beforeScene = [](int, engine::World&) {
        engine::GameObject::Create("BackendDataManager")->AddComponent<PlayerService::Data::BackendDataManager>();
    };
    return options;
}

// The client's member publishes its backend record under that display name, as the room bridge
// does before it enters (no weapons), so it travels with the join.
void PublishBackendRecord(MatchSession& match, int client, const std::string& name) {
    using Keys = PlayerService::Realtime::Keys;
    match.Run(client, [&](engine::World&) {
        match.RoomClient(client).SetLocalMemberProperties(
            {{Keys::DisplayName, name},
             {Keys::Level, uint8_t{3}},
             {Keys::TotalKillCount, int32_t{10}},
             {Keys::TotalDeathCount, int32_t{4}},
             {Keys::RoundCount, int32_t{2}},
             {Ruvelle::Ruvelle_Library::RoomProperties::Elo, int32_t{1200}},
             {Keys::Had2400Elo, false},
             {Keys::PlayerWeaponCount, int32_t{0}}});
    });
}

std::string RecordName(MatchSession& match, int client, int32_t player) {
    std::string name = "(none)";
    match.Run(client, [&](engine::World&) {
        if (const PlayerStats* record = PlayerStatManager::Instance()->TryFind(player)) name = record->Name;
    });
    return name;
}

// The client, in the room, starts its scene without the team panel: nobody joins a team.
void OpenWithoutTeamPanel(MatchSession& match, int client) {
    match.BuildScene(client);
    match.Run(client, [&](engine::World&) { engine::DestroyImmediate(match.Scene(client).TeamPanel->GetGameObject()); });
    match.StartHandshake(client);
}

bool HasJoined(MatchSession& match, int client, int32_t player) {
    const std::vector<int32_t>& ids = match.Probe(client).joined;
    return std::find(ids.begin(), ids.end(), player) != ids.end();
}

bool Granted(MatchSession& match, int client) {
    return match.On(client, [](GameNetworkManager& s) { return realtime::Get<bool>(s.GetSyncValue("gerg")); });
}

// The master leaves; the new master hands out the results only at game end and only once.
TEST(SessionMembers, TheNewMasterAtGameEndMarksTheResultsHandedOut) {
    const struct {
        GameStates state;
        bool granted;
    } cases[] = {{GameStates::GameEnd, true}, {GameStates::Playing, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        MatchSession match(3);
        ASSERT_TRUE(match.StartAll());
        for (int i = 0; i < 3; ++i) match.Run(i, [&](engine::World&) { GameSettings::CurrentGameState() = c.state; });
        match.On(0, [](GameNetworkManager& s) {
            s.ClearSync();
            s.SetSyncValue("gerg", false);
            s.StartSync();
        });
        match.StepFrames(5);
        match.On(0, [](GameNetworkManager& s) { s.LeaveRoom(); });
        ASSERT_TRUE(match.StepUntil([&] { return !match.Probe(1).masters.empty() && !match.Probe(2).masters.empty(); }));
        match.StepFrames(5);
        EXPECT_EQ(match.Probe(1).masters, std::vector<int32_t>{2});
        EXPECT_EQ(match.Probe(2).masters, std::vector<int32_t>{2});
        EXPECT_EQ(Granted(match, 1), c.granted);
        EXPECT_EQ(Granted(match, 2), c.granted);

        // A further switch after the grant does not grant again: the value stays as it was written.
        match.On(1, [](GameNetworkManager& s) { s.LeaveRoom(); });
        ASSERT_TRUE(match.StepUntil([&] { return match.Probe(2).masters.size() == 2; }));
        EXPECT_EQ(Granted(match, 2), c.granted);
    }
}

TEST(SessionMembers, ALeaverIsRaisedWithItsRecordOrAsAPlainPlayer) {
    MatchSession match(3);
    ASSERT_TRUE(match.StartAll());
    // Client 2 keeps a record of player 2 only.
    match.Run(2, [](engine::World&) {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        if (PlayerStats* two = stats->TryFind(2)) two->Name = "Two";
        stats->Remove(1);
    });
    match.On(1, [](GameNetworkManager& s) { s.LeaveRoom(); });
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(2).disconnects.size() == 1; }));
    match.On(0, [](GameNetworkManager& s) { s.LeaveRoom(); });
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(2).disconnects.size() == 2; }));
    EXPECT_EQ(match.Probe(2).disconnects, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(match.Probe(2).disconnectNames, (std::vector<std::string>{"Two", "Player"}));
    match.On(2, [](GameNetworkManager& s) {
        EXPECT_EQ(s.LastPlayerDisconnectedData().PlayerTeam(), PlayerTeam::None);
        EXPECT_EQ(s.LastPlayerDisconnectedData().BackendId(), "player-0");
        ASSERT_EQ(s.NetworkPlayerList().size(), 1u);
        EXPECT_EQ(s.NetworkPlayerList()[0]->PlayerID(), 3);
        EXPECT_FALSE(s.IsNetworkPlayerExist("player-1"));
    });
}

TEST(SessionMembers, ALocalTeamChangeIsPublishedAndOthersIgnoreAnotherMembersMessage) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    match.Run(1, [](engine::World&) {
        // Another member's change does not move the local team.
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(1, PlayerTeam::BlueTeam)));
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(2, PlayerTeam::RedTeam)));
    });
    match.StepFrames(10);
    match.Run(1, [&](engine::World&) {
        EXPECT_EQ(match.Session(1).LocalPlayerTeam(), static_cast<int32_t>(PlayerTeam::RedTeam));
        EXPECT_EQ(realtime::Get<uint8_t>(match.RoomClient(1).LocalMemberProperties().at("PlayerTeam")),
                  static_cast<uint8_t>(PlayerTeam::RedTeam));
    });
    EXPECT_EQ(match.Probe(0).teams, (std::vector<std::pair<int32_t, int32_t>>{{2, static_cast<int32_t>(PlayerTeam::RedTeam)}}));
    EXPECT_EQ(match.Session(0).LastPlayerJoinTeamData().PlayerID(), 2);
    match.Run(0, [](engine::World&) {
        const PlayerStats* two = PlayerStatManager::Instance()->TryFind(2);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->PlayerTeamValue(), PlayerTeam::RedTeam);
    });
}

TEST(SessionMembers, EveryMemberStoresTheRoundTripEachOneBroadcasts) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    match.Server().SetRoundTripOverride(match.Clients().Rooms().ConnectionOf(1), 120);
    match.StepSeconds(12.0f);  // past the first broadcast interval
    match.Run(0, [](engine::World&) {
        const PlayerStats* two = PlayerStatManager::Instance()->TryFind(2);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->Ping, 120);
    });
    // Once the routine is stopped nothing more goes out.
    match.On(1, [](GameNetworkManager& s) { s.StopPingChecking(); });
    match.Server().SetRoundTripOverride(match.Clients().Rooms().ConnectionOf(1), 90);
    match.StepSeconds(12.0f);
    match.Run(0, [](engine::World&) { EXPECT_EQ(PlayerStatManager::Instance()->TryFind(2)->Ping, 120); });
}

TEST(SessionMembers, EveryRecordTakesItsMembersBackendDisplayName) {
    MatchSession match(3, WithBackendData());
    const std::vector<std::string> names = {"Rook77", "Vex", "Marlo"};
    for (int c = 0; c < 3; ++c) PublishBackendRecord(match, c, names[static_cast<size_t>(c)]);
    ASSERT_TRUE(match.StartAll());
    for (int c = 0; c < 3; ++c) {
        for (int32_t player = 1; player <= 3; ++player) {
            EXPECT_EQ(RecordName(match, c, player), names[static_cast<size_t>(player - 1)]) << "client " << c << ", player " << player;
        }
    }
    // The leave names the leaver on the others.
    match.On(2, [](GameNetworkManager& s) { s.LeaveRoom(); });
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).disconnects.size() == 1 && match.Probe(1).disconnects.size() == 1; }));
    EXPECT_EQ(match.Probe(0).disconnectNames, std::vector<std::string>{"Marlo"});
    EXPECT_EQ(match.Probe(1).disconnectNames, std::vector<std::string>{"Marlo"});
}

// A member who comes in mid-round (after the master's bridge built the records of those present)
// gets his backend record on the master when he joins, so the match end pays him with the others.
TEST(SessionMembers, TheMasterPaysALateJoinerWithTheOthersOnce) {
    MatchSessionOptions options = WithBackendData();
    options.modeAsset = GameModeBase::Create(GameModeTypes::TDM);
    options.modeAsset->_damageManager = std::make_shared<DamageManager>();
    options.modeAsset->_gameStartState = GameStates::RoundStart;
    options.modeAsset->_roundDuration = 600.0f;
    options.delayAfterMapOpened = 0.5f;
    MatchSession match(3, options);
    for (int c = 0; c < 3; ++c) PublishBackendRecord(match, c, "Player" + std::to_string(c + 1));
    match.Clients().RunAll([&](int c, engine::World&) { match.Clients().Backend().Client(c).SetRecordAllCalls(true); });
    // Nobody joins a team: the records alone make the results.
    match.EnterRoom(0);
    match.EnterRoom(1);
    OpenWithoutTeamPanel(match, 0);
    OpenWithoutTeamPanel(match, 1);
    const auto masterIn = [&](GameStates state) {
        return [&match, state] {
            GameStates current = GameStates::NewRoom;
            match.Run(0, [&](engine::World&) { current = GameSettings::CurrentGameState(); });
            return current == state;
        };
    };
    ASSERT_TRUE(match.StepUntil(masterIn(GameStates::Playing), 600));
    match.StepSeconds(1.0f);  // the room is open again

    match.EnterRoom(2);
    OpenWithoutTeamPanel(match, 2);
    ASSERT_TRUE(match.StepUntil([&] { return HasJoined(match, 0, 3) && HasJoined(match, 2, 3); }, 60 * 10));
    EXPECT_EQ(RecordName(match, 0, 3), "Player3");
    match.Run(0, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    ASSERT_TRUE(match.StepUntil(masterIn(GameStates::GameEnd), 300));
    match.StepSeconds(4.0f);  // the round end's later request is dropped; the answers come in

    // Scripts the master sent, by script and backend id.
    std::map<std::string, std::map<std::string, int>> sent;
    match.Run(0, [&](engine::World&) {
        for (const auto& call : match.Clients().Backend().Client(0).Calls()) {
            if (call.Operation != platform::backend::BackendOperation::ExecuteCloudScript) continue;
            const auto& args = call.Arguments.at("FunctionParameter");
            const std::string player = args.contains("PlayFabId") ? args.at("PlayFabId") : args.at("PlayfabId");
            ++sent[call.Arguments.at("FunctionName").get<std::string>()][player];
        }
    });
    const std::map<std::string, int> everyoneOnce = {{"player-0", 1}, {"player-1", 1}, {"player-2", 1}};
    for (const char* script :
         {"RequestUpdateMatchRewardExperience", "RequestUpdateMatchRewardSoftCurrency", "RequestUpdatePlayerStatistics"}) {
        EXPECT_EQ(sent[script], everyoneOnce) << script;
    }
}

TEST(SessionMembers, TheLocalPlayerNameIsTheRoomClientsMemberName) {
    MatchSession match(1);
    match.Run(0, [&](engine::World&) {
        match.RoomClient(0).SetAuthValues({realtime::AuthValues::Type::None, {{realtime::AuthValues::kUserName, "account-7"}}});
    });
    ASSERT_TRUE(match.StartAll());
    match.On(0, [&](GameNetworkManager& s) {
        INetworkHandler& adapter = *s.NetworkHandler();
        EXPECT_EQ(adapter.LocalPlayerName(), "account-7") << "the authentication's user name until one is set";
        adapter.SetLocalPlayerName("Rook77");
        EXPECT_EQ(adapter.LocalPlayerName(), "Rook77");
        EXPECT_EQ(match.RoomClient(0).LocalMemberName(), "Rook77");
    });
}

// Another member's record without a team reads the team the member published; only Blue or Red
// counts, and the local record keeps its own.
TEST(SessionMembers, ARecordWithoutATeamReadsTheMembersPublishedTeam) {
    MatchSession match(2);
    match.EnterAll();
    for (int c = 0; c < 2; ++c) OpenWithoutTeamPanel(match, c);
    ASSERT_TRUE(match.StepUntil([&] { return HasJoined(match, 0, 2) && HasJoined(match, 1, 2); }));
    const auto publish = [&](int client, realtime::Value team) {
        match.Run(client, [&](engine::World&) {
            match.RoomClient(client).SetLocalMemberProperties({{Ruvelle::Ruvelle_Library::PlayerProperties::PlayerTeam, team}});
        });
        match.StepFrames(5);
    };
    const auto teamOn0 = [&](int32_t player) {
        PlayerTeam team = PlayerTeam::Spectator;
        match.Run(0, [&](engine::World&) { team = PlayerStatManager::Instance()->Find(player)->PlayerTeamValue(); });
        return team;
    };
    const struct {
        realtime::Value published;
        PlayerTeam read;
    } cases[] = {
        {uint8_t{0}, PlayerTeam::None},
        {uint8_t{3}, PlayerTeam::None},
        {std::string("Red"), PlayerTeam::None},
        {int32_t{2}, PlayerTeam::None},
        {uint8_t{2}, PlayerTeam::RedTeam},
        {uint8_t{1}, PlayerTeam::RedTeam},  // read once: the stored team stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(realtime::TypeName(c.published));
        publish(1, c.published);
        EXPECT_EQ(teamOn0(2), c.read);
    }
    EXPECT_TRUE(match.Logs(0).Contains("which is neither Blue nor Red")) << "a value that is no team is logged";
    publish(0, uint8_t{1});
    EXPECT_EQ(teamOn0(1), PlayerTeam::None) << "the local record is not read from the room";
}

}  // namespace
