// Room members coming and going during a match: the member list, what a leave raises, the master
// switch at game end, team changes and the ping broadcast.
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/MatchSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using torvex::test::MatchSession;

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

}  // namespace
