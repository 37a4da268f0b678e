// The in-match session's join handshake, driven through the room as the clients' scenes run it:
// who announces when, what each member raises, the network-time wait and the master's reopening.
#include "network/GameNetworkManager.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/MatchSession.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using torvex::test::MatchSession;
using torvex::test::MatchSessionOptions;

std::vector<int32_t> Sorted(std::vector<int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

int CountLines(engine::LogCapture& logs, const std::string& text) { return logs.CountContaining(text); }

TEST(SessionJoin, TheMasterAndLobbyPlayersAnnounceAtOnceAndEveryMemberRaisesEachAnnouncement) {
    MatchSession match(3);
    match.EnterAll();
    for (int i = 0; i < 3; ++i) match.BuildScene(i);
    for (int i = 0; i < 3; ++i) match.StartHandshake(i);
    ASSERT_TRUE(match.StepUntil([&] {
        return match.Probe(0).joined.size() == 3 && match.Probe(1).joined.size() == 3 && match.Probe(2).joined.size() == 3;
    }));
    match.StepSeconds(1.0f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Sorted(match.Probe(i).joined), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_TRUE(match.Probe(i).statRequests.empty());  // nobody asked for the snapshot
        EXPECT_EQ(match.Probe(i).screens, std::vector<std::string>{"Harbor"});  // only for its own
        EXPECT_EQ(match.Probe(i).dataUpdates, 1);
        EXPECT_TRUE(match.Session(i).IsDataUpdated());
        match.On(i, [](GameNetworkManager& session) {
            EXPECT_EQ(session.NetworkPlayerList().size(), 3u);
            for (const auto& member : session.NetworkPlayerList()) EXPECT_TRUE(member->DataCompleted);
        });
    }
}

TEST(SessionJoin, ALateJoinerAsksEveryThreeSecondsAndAnnouncesOnlyAfterTheFirstSnapshot) {
    MatchSession match(2);
    match.EnterRoom(0);
    match.BuildScene(0);
    match.StartHandshake(0);
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).joined.size() == 1; }));

    // The master's answers are held on the way to the joiner: the joiner keeps asking.
    match.EnterRoom(1);
    ASSERT_FALSE(match.IsLobbyPlayer(1));
    match.BuildScene(1);
    match.StartHandshake(1);
    match.DelayDeliveryTo(1, 630);  // 10.5 s
    match.StepSeconds(10.0f);
    EXPECT_EQ(match.Probe(0).statRequests, (std::vector<int32_t>{2, 2, 2, 2}));  // at 0, 3, 6 and 9 s
    EXPECT_FALSE(match.Session(1).IsDataUpdated());
    EXPECT_EQ(match.Probe(0).joined, std::vector<int32_t>{1});
    EXPECT_TRUE(match.Probe(1).joined.empty());

    // The first answer arrives, and the joiner announces to both; the later ones change nothing.
    match.DelayDeliveryTo(1, 0);
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).joined.size() == 2; }, 400));
    match.StepSeconds(4.0f);
    EXPECT_TRUE(match.Session(1).StatUpdateCompleted());
    EXPECT_EQ(match.Probe(1).joined, (std::vector<int32_t>{2}));
    EXPECT_EQ(match.Probe(0).joined, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(match.Probe(1).dataUpdates, 1);
    EXPECT_EQ(CountLines(match.Logs(1), "Why it is come twice."), 0);
}

TEST(SessionJoin, ASecondAnnouncementOnlyLogs) {
    MatchSession match(2);
    match.EnterAll();
    match.BuildScene(0);
    match.BuildScene(1);
    match.StartHandshake(0);
    match.StartHandshake(1);
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(1).joined.size() == 2; }));
    match.Run(1, [&](engine::World&) {
        match.Session(1).PlayerJoinedRoom();
        // A snapshot answering an old request, after the join: ignored as well.
        match.Session(1).Receiver_UpdatePlayerStatForNewPlayer({});
    });
    match.StepSeconds(1.0f);
    EXPECT_EQ(CountLines(match.Logs(1), "Why it is come twice."), 2);  // once per path
    EXPECT_EQ(match.Probe(0).joined.size(), 2u);
    EXPECT_EQ(match.Probe(1).joined.size(), 2u);
    EXPECT_EQ(match.Probe(1).dataUpdates, 1);
}

// The network time becomes valid after `validAfter` seconds (never when negative): the check that
// finds it, or the tenth, sends the announcement.
TEST(SessionJoin, TheJoinWaitsForValidNetworkTime) {
    const struct {
        float validAfter;
        int32_t checks;
    } cases[] = {{2.5f, 3}, {-1.0f, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.validAfter);
        MatchSession match(1);
        match.EnterRoom(0);
        match.Server().DelayTimeSync(match.Clients().Rooms().ConnectionOf(0), 1e6);
        match.StepFrames(2);
        match.BuildScene(0);
        ASSERT_LE(match.On(0, [](GameNetworkManager& s) { return s.Time(); }), 0.0);
        match.StartHandshake(0);
        float elapsed = 0.0f;
        if (c.validAfter >= 0.0f) {
            match.StepSeconds(c.validAfter);
            elapsed = c.validAfter;
            match.Server().DelayTimeSync(match.Clients().Rooms().ConnectionOf(0), 0.0);
        }
        ASSERT_TRUE(match.StepUntil([&] { return match.Session(0).IsJoinedRoomDataSended(); }, 900));
        EXPECT_EQ(match.Session(0).PlayerJoinedRoomRealtimeSafeCheckFailCount(), c.checks);
        (void)elapsed;
        ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).joined.size() == 1; }));
    }
}

TEST(SessionJoin, TheMasterClosesThePreMatchPhaseAndReopensTheRoomOnlyAfterTheDelay) {
    MatchSessionOptions options;
    options.delayAfterMapOpened = 2.0f;
    MatchSession match(1, options);
    match.EnterRoom(0);
    match.Run(0, [&](engine::World&) {
        match.RoomClient(0).SetRoomProperties({{"C4", true}});
        match.RoomClient(0).SetRoomOpenAndVisible(false, false);
    });
    match.StepFrames(2);
    match.BuildScene(0);
    match.StartHandshake(0);
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).joined.size() == 1; }));
    match.StepFrames(2);
    bool c4 = true;
    bool open = true;
    match.Run(0, [&](engine::World&) {
        c4 = realtime::Get<bool>(match.RoomClient(0).RoomProperties().at("C4"));
        open = match.RoomClient(0).Options().IsOpen || match.RoomClient(0).Options().IsVisible;
    });
    EXPECT_FALSE(c4);
    EXPECT_FALSE(open);
    match.StepSeconds(2.2f);
    match.Run(0, [&](engine::World&) {
        open = match.RoomClient(0).Options().IsOpen && match.RoomClient(0).Options().IsVisible;
    });
    EXPECT_TRUE(open);
}

}  // namespace

namespace {

// The session is the scene's own: a second one in the scene is reported and left idle, and every
// caller reaches the first.
WORLD_TEST(SessionStart, ASecondSessionInTheSceneIsLeftIdle) {
    GameNetworkManager* first = engine::GameObject::Create("Session")->AddComponent<GameNetworkManager>();
    first->SetLocalPlayerID(4);
    engine::GameObject::Create("Again")->AddComponent<GameNetworkManager>();
    StepFrames(1);
    EXPECT_EQ(&GameNetworkManager::Instance(), first);
    EXPECT_EQ(GameNetworkManager::Instance().LocalPlayerID(), 4);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "A second GameNetworkManager in the scene is left idle"));
}

}  // namespace
