// Three game clients in one process against one room server, each on its own thread, stepped in
// lockstep: what every client sees of rooms, members, properties, calls and time.
#include "platform/realtime/FrameCodec.h"
#include "platform/realtime/IRoomClient.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace realtime;
using torvex::test::MultiClientFixture;

// Runs clients against one room server in the same process and checks what each is told: event
// order, failure codes, who receives a call, limits, time and round trips. Most tests use the
// RoomTrio fixture, where On or run.Run enters a client's own world and that client's Seen
// recorder brings the results back to the test. The usual path is to connect to the lobby, make a
// room, act from one client, then step frames until the other clients' recorders show the effect.
// The offline test and the last two tests build their own setup, and the latency test has no
// worlds and moves the server's clock by hand.
constexpr int32_t kView = 100;

// Everything one client saw, room events and calls in one order.
class Seen final : public IRoomCallbacks, public IRemoteCallReceiver {
public:
    // One entry per event, in callback order. Several tests compare the whole log or its last
    // entries, so a new entry in a callback changes what they expect. Stream updates go to their
    // own list instead, which keeps those comparisons independent of how many arrive.
    std::vector<std::string> log;
    std::vector<RemoteCall> calls;
    std::vector<StreamUpdate> streams;
    // The three hooks run inside the callback, after its entry is logged, so a test can act on a
    // client while it is still dispatching. An empty hook is skipped.
    std::function<void()> onJoined;
    std::function<void(const RemoteCall&)> onCall;
    std::function<void(const RoomMember&)> onLeft;

    void OnJoinedLobby() override { log.push_back("lobby"); }
    void OnCreatedRoom() override { log.push_back("created"); }
    void OnJoinedRoom() override {
        log.push_back("joined");
        if (onJoined) onJoined();
    }
    // The failure entries carry the service code and drop the message, so a test can wait for one
    // exact refusal, such as "create failed 32766".
    void OnCreateRoomFailed(int32_t code, const std::string&) override { log.push_back("create failed " + std::to_string(code)); }
    void OnJoinRoomFailed(int32_t code, const std::string&) override { log.push_back("join failed " + std::to_string(code)); }
    void OnJoinRandomFailed(int32_t code, const std::string&) override { log.push_back("random failed " + std::to_string(code)); }
    void OnLeftRoom() override { log.push_back("left room"); }
    void OnDisconnected(const std::string&) override { log.push_back("disconnected"); }
    void OnPlayerEnteredRoom(const RoomMember& m) override { log.push_back("entered " + std::to_string(m.Id)); }
    void OnPlayerLeftRoom(const RoomMember& m) override {
        log.push_back("member left " + std::to_string(m.Id));
        if (onLeft) onLeft(m);
    }
    void OnMasterClientSwitched(const RoomMember& m) override { log.push_back("master " + std::to_string(m.Id)); }
    // The call is stored and logged before the hook runs, because a hook may send another call
    // whose own copy re-enters this method. The hook gets the argument and not the stored element:
    // a nested push_back may move the vector's elements.
    void OnRemoteCall(const RemoteCall& call) override {
        calls.push_back(call);
        log.push_back("call " + call.Name);
        if (onCall) onCall(call);
    }
    void OnStreamUpdate(const StreamUpdate& update) override { streams.push_back(update); }

    // Matches a whole entry anywhere in the log since the connect. It cannot tell a second
    // occurrence from the first, so waiting for a repeated event needs another check, such as the
    // last entry.
    bool Saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

// Three clients that start in the lobby. In rooms made by MakeRoom, member ids follow the join
// order: client 0 creates the room and is member 1 and its master, client 1 becomes member 2 and
// client 2 member 3. Take care not to mix client indexes, which address the fixture, with member
// ids, which appear in logs and calls.
class RoomTrio : public testing::Test {
protected:
    // The recorder and the view are registered before Connect, so "lobby" is the first entry of
    // each log. The exact log comparisons below count on that.
    void SetUp() override {
        run.RunAll([this](int i, engine::World&) {
            IRoomClient* client = IRoomClient::Current();
            client->AddCallbacks(&seen[i]);
            client->RegisterView(kView, &seen[i]);
            client->Connect("v3.0.6");
        });
        ASSERT_TRUE(run.StepUntilAll([](int, engine::World&) { return IRoomClient::Current()->InLobby(); }));
    }

    // Runs fn in client i's world, where IRoomClient::Current() is that client. It returns after
    // fn has finished, which is why callers may capture locals by reference and read the results
    // on the next line.
    void On(int i, const std::function<void(IRoomClient&)>& fn) {
        run.Run(i, [&](engine::World&) { fn(*IRoomClient::Current()); });
    }
    bool InRoom(int i) {
        bool in = false;
        On(i, [&](IRoomClient& c) { in = c.InRoom(); });
        return in;
    }
    // The bound of 120 turns an event that never comes into a failed assertion instead of an
    // endless wait.
    bool Until(const std::function<bool()>& predicate) { return run.StepUntil(predicate, 120); }

    // A creates "Match" with the lobby keys C0..C5, then B (and C when asked) joins it by name.
    void MakeRoom(int joiners, RoomOptions options = {}) {
        // Replaces whatever lobby keys the caller passed and leaves its other options, such as
        // MaxPlayers, alone. The random joins filter on these keys.
        options.LobbyKeys = {"C0", "C1", "C2", "C3", "C4", "C5"};
        On(0, [&](IRoomClient& c) {
            c.CreateRoom("Match", options,
                         {{"C0", int32_t{0}}, {"C1", std::string("Harbor")}, {"C2", int32_t{0}}, {"C3", int32_t{40}},
                          {"C4", true}, {"C5", int32_t{1500}}});
        });
        ASSERT_TRUE(Until([&] { return InRoom(0); }));
        // Joiners enter one at a time, each waiting until it is in the room. Joins sent together
        // could be numbered in either order, and the tests rely on client 1 being member 2.
        for (int i = 1; i <= joiners; ++i) {
            On(i, [](IRoomClient& c) { c.JoinRoom("Match"); });
            ASSERT_TRUE(Until([&] { return InRoom(i); }));
        }
        // The wait above looks at the joiner alone; these frames give the members already inside
        // time to hear of it.
        run.StepFrames(2);
    }

    Seen seen[3];  // outlives the clients that call it
    MultiClientFixture run{3};
};

TEST_F(RoomTrio, ARandomJoinFindsTheRoomByItsLobbyKeysAndFailuresCarryTheServiceCodes) {
    RoomOptions two;
    two.MaxPlayers = 2;
    MakeRoom(0, two);
    // C5 is 1500 in the room, so the first filter is well formed but its range of 1600 to 1800
    // misses. The second breaks off after the comparison sign and gets a different code, which
    // separates "nothing matches" from "the filter cannot be read".
    const std::pair<const char*, std::string> misses[] = {
        {"C0=0 AND C5 BETWEEN 1600 AND 1800 AND C2=0", "random failed 32760"},
        {"C0=0 AND (C5 >", "random failed 32759"},
    };
    for (const auto& [filter, expected] : misses) {
        On(1, [&](IRoomClient& c) { c.JoinRandomRoom(filter); });
        ASSERT_TRUE(Until([&] { return seen[1].Saw(expected); })) << filter;
    }
    // The same filter with a range that holds 1500 now finds the room, and the joiner becomes
    // member 2.
    On(1, [](IRoomClient& c) { c.JoinRandomRoom("C0=0 AND C5 BETWEEN 1400 AND 1600 AND C2=0"); });
    ASSERT_TRUE(Until([&] { return InRoom(1); }));
    On(1, [](IRoomClient& c) {
        EXPECT_EQ(c.RoomName(), "Match");
        EXPECT_EQ(c.LocalMemberId(), 2);
        EXPECT_EQ(c.MasterId(), 1);
        EXPECT_EQ(Get<int32_t>(c.RoomProperties().at("C5")), 1500);
    });

    // Now full: no random match, and by name the full code. Reopened to three but closed: closed.
    On(2, [](IRoomClient& c) { c.JoinRandomRoom("C0=0"); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("random failed 32760"); }));
    On(2, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("join failed 32765"); }));
    // This frees one of the two places, so the refusals that follow come from the closed flag and
    // not from a full room.
    On(1, [](IRoomClient& c) { c.LeaveRoom(); });
    ASSERT_TRUE(Until([&] { return !InRoom(1); }));
    On(0, [](IRoomClient& c) { c.SetRoomOpenAndVisible(false, true); });
    run.StepFrames(2);
    On(2, [](IRoomClient& c) { c.JoinRandomRoom(""); });
    // Looks at the last entry because "random failed 32760" is already in the log from the join
    // against the full room; Saw would return true before the new answer came.
    ASSERT_TRUE(Until([&] { return seen[2].log.back() == "random failed 32760"; }));
    On(2, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("join failed 32764"); }));
    // An unknown name and a name already taken have codes of their own. The closed room still
    // holds its name, so creating "Match" again fails.
    On(2, [](IRoomClient& c) { c.JoinRoom("Nowhere"); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("join failed 32758"); }));
    On(2, [](IRoomClient& c) { c.CreateRoom("Match", {}, {}); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("create failed 32766"); }));
}

TEST_F(RoomTrio, ARandomJoinFillsTheFullestMatchFirst) {
    MakeRoom(1);  // "Match" has two members
    On(2, [](IRoomClient& c) { RoomOptions options;
        // "Empty" publishes C0 with the value 0 as "Match" does, so the filter below fits both
        // rooms and cannot decide between them. Once client 1 has left "Match", the member counts
        // are equal too.
        options.LobbyKeys = {"C0"};
        c.CreateRoom("Empty", options, {{"C0", int32_t{0}}}); });
    ASSERT_TRUE(Until([&] { return InRoom(2); }));
    On(1, [](IRoomClient& c) { c.LeaveRoom(); });
    ASSERT_TRUE(Until([&] { return !InRoom(1); }));
    // Both rooms have one member now: the older one is taken. Then, invisible, it is never matched.
    On(1, [](IRoomClient& c) { c.JoinRandomRoom("C0=0"); });
    ASSERT_TRUE(Until([&] { return InRoom(1); }));
    On(1, [](IRoomClient& c) { EXPECT_EQ(c.RoomName(), "Match"); });
}

TEST_F(RoomTrio, APropertyBatchWrittenBeforeACallIsReadByItsReceiverAndAllRunsInsideTheSend) {
    MakeRoom(2);
    std::vector<int32_t> statesReadByB;
    run.Run(1, [&](engine::World&) {
        seen[1].onCall = [&](const RemoteCall& call) {
            // Needed to end the recursion: the Ack sent below runs this hook again for its own
            // copy, and without the check each Ack would send another.
            if (call.Name != "ApplyState") return;
            statesReadByB.push_back(Get<int32_t>(IRoomClient::Current()->RoomProperties().at("State")));
            // A reply sent from inside a receiver still runs its own copy at once.
            const size_t before = seen[1].calls.size();
            IRoomClient::Current()->SendCall(kView, "Ack", RpcTarget::All, {int32_t{2}});
            EXPECT_EQ(seen[1].calls.size(), before + 1);
        };
    });
    On(0, [&](IRoomClient& c) {
        // Two batches, each followed by its call, show that a call is read with the batch written
        // just before it. The receiver must see 3 and then 4; if properties could overtake calls
        // it might see 4 twice.
        for (int32_t state : {3, 4}) {
            c.SetRoomProperties({{"State", state}, {"ReferenceTime", 12.5}});
            EXPECT_EQ(Get<int32_t>(c.RoomProperties().at("State")), state);  // read-your-writes
            c.SendCall(kView, "ApplyState", RpcTarget::AllViaServer, {});
        }
        c.SendCall(kView, "Hello", RpcTarget::All, {std::string("hi")});
        ASSERT_FALSE(seen[0].calls.empty());
        // The sender's copies of ApplyState have to come back through the server, so they cannot
        // be in the list yet. Hello goes to All and has run inside SendCall, which makes it the
        // last call.
        EXPECT_EQ(seen[0].calls.back().Name, "Hello");  // before any frame was stepped
        EXPECT_EQ(seen[0].calls.back().SenderId, 1);
    });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("call Ack") && seen[0].Saw("call Ack") && seen[1].Saw("call Hello"); }));
    EXPECT_EQ(statesReadByB, (std::vector<int32_t>{3, 4}));
    // Client 0 sent both ApplyState calls and Hello in one go, before client 1 could answer. On
    // client 2 an Ack therefore follows Hello, and the last call is an Ack whether one or both
    // have arrived.
    const RemoteCall& ack = seen[2].calls.back();
    EXPECT_EQ(ack.SenderId, 2);
    EXPECT_FALSE(ack.SenderWasMaster);
    EXPECT_GT(ack.SentTime, 0.0);
    EXPECT_EQ(Get<int32_t>(ack.Args.at(0)), 2);
    for (int i : {0, 1}) {  // AllViaServer came back to the sender too
        EXPECT_EQ(std::count(seen[i].log.begin(), seen[i].log.end(), "call ApplyState"), 2) << i;
    }
}

TEST_F(RoomTrio, ALateJoinerGetsOnlyTheLatestKeptCallsAfterItsJoinedCallbackAndNoneOfALeaver) {
    MakeRoom(1);
    On(0, [](IRoomClient& c) {
        // This call is taken back by RemoveKeptCalls and replaced by one with the argument 2, so a
        // later joiner must get a single Announce, carrying 2.
        c.SendCall(kView, "Announce", RpcTarget::AllBuffered, {int32_t{1}});
        c.RemoveKeptCalls();
        c.SendCall(kView, "Announce", RpcTarget::AllBuffered, {int32_t{2}});
        c.SendCall(kView, "Mode", RpcTarget::OthersBuffered, {});
    });
    On(1, [](IRoomClient& c) {
        // Kept for later joiners like the others, but its sender leaves straight away, and a
        // member's kept calls go with it.
        c.SendCall(kView, "FromLeaver", RpcTarget::AllBufferedViaServer, {});
        c.LeaveRoom();
    });
    // Waits until client 0 has heard of the leave, so that the join below surely comes after it.
    ASSERT_TRUE(Until([&] { return !InRoom(1) && seen[0].Saw("member left 2"); }));
    On(2, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("call Mode"); }));
    // The wait above ends at the last expected call. These extra frames give an unwanted one, such
    // as FromLeaver, time to show up before the log is compared.
    run.StepFrames(3);
    EXPECT_EQ(seen[2].log, (std::vector<std::string>{"lobby", "joined", "call Announce", "call Mode"}));
    EXPECT_EQ(Get<int32_t>(seen[2].calls.at(0).Args.at(0)), 2);
    EXPECT_EQ(seen[2].calls.at(0).SenderId, 1);
    EXPECT_TRUE(seen[2].calls.at(0).SenderWasMaster);
    On(2, [](IRoomClient& c) { EXPECT_EQ(c.LocalMemberId(), 3); });  // id 2 is never reused
}

TEST_F(RoomTrio, PausingDispatchInsideTheJoinedCallbackHoldsTheRestUntilResumed) {
    MakeRoom(1);
    On(0, [](IRoomClient& c) {
        c.SendCall(kView, "First", RpcTarget::AllBuffered, {});
        c.SendCall(kView, "Second", RpcTarget::AllBuffered, {});
    });
    run.Run(2, [&](engine::World&) {
        // Pauses from inside the callback, when the kept calls are due next. The pause has to take
        // effect within the running dispatch, not from the next one on.
        seen[2].onJoined = [] { IRoomClient::Current()->SetMessageQueueRunning(false); };
    });
    On(2, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("joined"); }));
    On(0, [](IRoomClient& c) {
        c.SetRoomProperties({{"State", int32_t{1}}});
        c.SendCall(kView, "Third", RpcTarget::Others, {});
    });
    // Long enough for the property write and Third to reach client 2, so a log that stays
    // unchanged shows they were held and not merely late.
    run.StepFrames(10);
    EXPECT_EQ(seen[2].log, (std::vector<std::string>{"lobby", "joined"}));
    On(2, [](IRoomClient& c) {
        EXPECT_FALSE(c.RoomProperties().count("State"));  // held too
        c.SetMessageQueueRunning(true);
    });
    run.StepFrames(2);
    // What was held comes out in its original order, the kept calls before the one sent during the
    // pause, and nothing is lost.
    EXPECT_EQ(seen[2].log, (std::vector<std::string>{"lobby", "joined", "call First", "call Second", "call Third"}));
}

TEST_F(RoomTrio, WhenTheMasterLeavesTheLowestIdTakesOverAndEveryClientSeesItInOneOrder) {
    MakeRoom(2);
    int32_t masterSeenInLeave[3] = {0, 0, 0};
    run.RunAll([&](int i, engine::World&) {
        // Records the master as read from inside the leave callback. Below it must be 2 already,
        // so the new master is in place before "member left 1" is delivered, although "master 2"
        // is reported after it.
        seen[i].onLeft = [&masterSeenInLeave, i](const RoomMember&) { masterSeenInLeave[i] = IRoomClient::Current()->MasterId(); };
    });
    On(0, [](IRoomClient& c) { c.LeaveRoom(); });
    ASSERT_TRUE(Until([&] { return seen[1].Saw("master 2") && seen[2].Saw("master 2"); }));
    for (int i : {1, 2}) {
        const std::vector<std::string> tail(seen[i].log.end() - 2, seen[i].log.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"member left 1", "master 2"})) << i;
        EXPECT_EQ(masterSeenInLeave[i], 2) << i;
        On(i, [&](IRoomClient& c) {
            ASSERT_EQ(c.Members().size(), 2u);
            EXPECT_EQ(c.Members()[0].Id, 2);
            EXPECT_EQ(c.Members()[1].Id, 3);
            EXPECT_EQ(c.IsMaster(), i == 1);
        });
    }
    // The new master hands over; only the master may.
    On(2, [](IRoomClient& c) { c.SetMasterClient(3); });
    // The argument is a member id: 3 is client 2. Client 1 is member 2, the master since client 0
    // left, so its request is the one entitled to succeed.
    On(1, [](IRoomClient& c) { c.SetMasterClient(3); });
    ASSERT_TRUE(Until([&] { return seen[2].Saw("master 3"); }));
    On(1, [](IRoomClient& c) { EXPECT_EQ(c.MasterId(), 3); });
}

TEST_F(RoomTrio, DisconnectingInARoomGivesLeftRoomBeforeDisconnectedAndTheOthersSeeTheLeave) {
    MakeRoom(1);
    On(1, [](IRoomClient& c) {
        c.Disconnect();
        // Checked before any frame is stepped: the client is out of the room as soon as Disconnect
        // returns.
        EXPECT_FALSE(c.InRoom());
    });
    ASSERT_TRUE(Until([&] { return seen[1].Saw("disconnected") && seen[0].Saw("member left 2"); }));
    const std::vector<std::string> tail(seen[1].log.end() - 2, seen[1].log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"left room", "disconnected"}));
}

TEST_F(RoomTrio, ObservedViewsStreamOnlyWhatWasWrittenAndLossDropsStreamUpdatesOnly) {
    MakeRoom(2);
    // A loss of 1.0 drops each stream update on client 2's link. The call sent later must still
    // arrive there, since loss applies to stream updates alone.
    run.Rooms().Server().SetStreamLoss(run.Rooms().ConnectionOf(2), 1.0);
    On(0, [](IRoomClient& c) { c.SetStreamRate(10); });
    // Writes a new value in each of 60 frames, while the rate of 10 lets about one write in six go
    // out.
    for (int frame = 0; frame < 60; ++frame) {
        On(0, [&](IRoomClient& c) { c.WriteStream(kView, {glm::vec3(static_cast<float>(frame), 0, 0)}); });
        run.StepFrames(1);
    }
    On(0, [](IRoomClient& c) { c.SendCall(kView, "Reliable", RpcTarget::Others, {}); });
    run.StepFrames(30);  // nothing written meanwhile: nothing more streams
    // Counted after the idle frames on purpose. If the last value were repeated through those 30
    // frames, about five more updates would come on top of ten and break the upper bound of 11.
    const size_t streamed = seen[1].streams.size();
    EXPECT_GE(streamed, 8u);   // one second at 10 a second
    EXPECT_LE(streamed, 11u);
    EXPECT_EQ(seen[1].streams.back().SenderId, 1);
    EXPECT_TRUE(seen[2].streams.empty());
    EXPECT_TRUE(seen[2].Saw("call Reliable"));
}

TEST_F(RoomTrio, LatencyHoldsFramesPerLinkAndTimeIsZeroUntilTheDelayedSync) {
    RoomServer& server = run.Rooms().Server();
    // Set before the room is made, so the join itself already runs over the slow link. Links are
    // addressed by connection, and the settings of one leave the others alone.
    server.SetLatencyFrames(run.Rooms().ConnectionOf(1), 6);
    server.SetRoundTripOverride(run.Rooms().ConnectionOf(1), 250);
    // Far beyond the end of the test, so client 2 never gets its time and must still read 0 below.
    server.DelayTimeSync(run.Rooms().ConnectionOf(2), 3600);
    MakeRoom(2);
    run.StepFrames(10);
    On(0, [](IRoomClient& c) { c.SendCall(kView, "Late", RpcTarget::Others, {}); });
    // With a latency of 6 frames the call is still held after 5, while client 2, without latency,
    // has it. Three more frames make 8, which is past the 6.
    run.StepFrames(5);
    EXPECT_FALSE(seen[1].Saw("call Late"));
    EXPECT_TRUE(seen[2].Saw("call Late"));
    run.StepFrames(3);
    EXPECT_TRUE(seen[1].Saw("call Late"));

    double times[3] = {0, 0, 0};
    int32_t rtt = 0;
    // All three clocks are read in one pass so they can be compared. Each client writes its own
    // slot, so their threads share no element.
    run.RunAll([&](int i, engine::World&) { times[i] = IRoomClient::Current()->Time(); });
    On(1, [&](IRoomClient& c) { rtt = c.RoundTripTime(); });
    EXPECT_EQ(rtt, 250);
    EXPECT_EQ(server.RoundTripOf(run.Rooms().ConnectionOf(1)), 250);
    EXPECT_GT(times[0], 0.0);
    EXPECT_NEAR(times[1], times[0], 0.5);  // within latency: 250 ms round trip
    EXPECT_EQ(times[2], 0.0);
}

TEST_F(RoomTrio, AClientThatKeepsSendingBadFramesIsDropped) {
    MakeRoom(1);
    const int32_t connection = run.Rooms().ConnectionOf(1);
    const uint8_t garbage[] = {0xEE, 1, 2};
    // Handed to the server directly, past the client's own encoding. The connection is closed by
    // the time the last Receive returns, before a frame is stepped; the two clients learn of it
    // through their callbacks afterwards.
    for (int i = 0; i < 5; ++i) run.Rooms().Server().Receive(connection, garbage);
    EXPECT_FALSE(run.Rooms().Server().IsOpen(connection));
    ASSERT_TRUE(Until([&] { return seen[1].Saw("disconnected") && seen[0].Saw("member left 2"); }));
    EXPECT_TRUE(seen[1].Saw("left room"));
}

TEST_F(RoomTrio, ALogCallbackMayCallTheServiceWhileTheServerLogs) {
    MakeRoom(1);
    run.Run(1, [&](engine::World& world) {
        bool sent = false;
        const int id = world.GetLogger().AddCallback([&](const std::string& line, const std::string&, engine::LogType) {
            // Reacts once, and to a server line only. Without the flag, a server line logged as a
            // result of the send could enter this callback again and send without end.
            if (sent || line.find("Room server") == std::string::npos) return;
            sent = true;
            IRoomClient::Current()->SendCall(kView, "FromLog", RpcTarget::Others, {});
        });
        const uint8_t garbage[] = {0xEE};
        // Called from inside client 1's world so that the server's line goes to this logger. The
        // callback then sends while Receive is still running; a server that logged while holding a
        // plain lock would hang here. One bad frame is not enough to lose the connection, so the
        // call still gets through.
        run.Rooms().Server().Receive(run.Rooms().ConnectionOf(1), garbage);
        // The callback captures sent by reference and must be gone before this scope ends.
        world.GetLogger().RemoveCallback(id);
        EXPECT_TRUE(sent);
    });
    ASSERT_TRUE(Until([&] { return seen[0].Saw("call FromLog"); }));
}

TEST_F(RoomTrio, ACallForAnUnknownViewIsLoggedOnceAndDropped) {
    MakeRoom(1);
    On(0, [](IRoomClient& c) {
        for (int i = 0; i < 3; ++i) c.SendCall(4242, "Nobody", RpcTarget::Others, {});
        EXPECT_EQ(c.AllocateViewId(), 1001);
        EXPECT_EQ(c.AllocateViewId(), 1002);
    });
    run.StepFrames(3);
    // Read from client 1's log, since the receiver is the one that lacks the view and drops the
    // call. Three sends leave a single line.
    EXPECT_EQ(run.Logs(1).CountContaining("for unknown view id 4242 dropped"), 1);
}

TEST_F(RoomTrio, KeptCallsAndPropertiesOverTheirLimitsAreRefusedAndLogged) {
    MakeRoom(0);
    On(0, [](IRoomClient& c) {
        // Counts up to and including the limit, so one call too many is sent: 33 where 32 are
        // kept. The property batch below goes over its limit of 64 in the same way, with 65 keys.
        for (size_t i = 0; i <= kMaxKeptCallsPerMember; ++i) c.SendCall(kView, "Kept", RpcTarget::OthersBuffered, {});
        realtime::PropertyBatch tooMany;
        for (size_t i = 0; i <= kMaxPropertiesPerRoom; ++i) tooMany.emplace_back("K" + std::to_string(i), int32_t{1});
        c.SetRoomProperties(tooMany);
        EXPECT_FALSE(c.RoomProperties().count("K0"));  // refused whole, not applied locally either
    });
    run.StepFrames(2);
    EXPECT_TRUE(run.Logs(0).Contains("a member keeps at most 32"));
    EXPECT_TRUE(run.Logs(0).Contains("a room holds at most 64"));
    On(1, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(Until([&] { return InRoom(1); }));
    run.StepFrames(2);
    // A joiner gets exactly the 32 calls that fitted; the refused one neither replaced an older
    // call nor cleared the list.
    EXPECT_EQ(std::count(seen[1].log.begin(), seen[1].log.end(), "call Kept"), static_cast<long>(kMaxKeptCallsPerMember));
}

TEST(RoomOffline, ALocalRoomIsMadeAtOnceAndCallsToAllAndTheMasterRunLocally) {
    Seen seen;
    MultiClientFixture run(1);
    // Everything here runs in one go without a frame being stepped, so the room, the master role
    // and the time must be there as soon as CreateRoom returns.
    run.Run(0, [&](engine::World&) {
        IRoomClient& c = *IRoomClient::Current();
        c.AddCallbacks(&seen);
        c.RegisterView(kView, &seen);
        c.SetOfflineMode(true);
        c.Connect("v3.0.6");
        c.CreateRoom("Tutorial", {}, {{"C0", int32_t{5}}});
        EXPECT_TRUE(c.InRoom());
        EXPECT_TRUE(c.IsMaster());
        EXPECT_EQ(c.LocalMemberId(), 1);
        EXPECT_GT(c.Time(), 0.0);
        c.SetRoomProperties({{"State", int32_t{2}}});
        EXPECT_EQ(Get<int32_t>(c.RoomProperties().at("State")), 2);
        c.SendCall(kView, "All", RpcTarget::All, {});
        EXPECT_TRUE(seen.Saw("call All"));
        c.SendCall(kView, "Master", RpcTarget::MasterClient, {});
        c.SendCall(kView, "Others", RpcTarget::Others, {});
    });
    run.StepFrames(2);
    // "call All" comes first because it ran inside SendCall, while the lobby and room events
    // waited for the next dispatch. The call to the master waited as well, although the sender is
    // the master, and "Others" reaches nobody in a room of one.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"call All", "lobby", "created", "joined", "call Master"}));
    EXPECT_EQ(run.Rooms().Server().RoomNames().size(), 0u);
}

}  // namespace

namespace {

// Two clients without worlds on a server whose clock the test moves.
TEST(RoomLatency, LatencyInSecondsHoldsALinkUntilTheServerClockPassesIt) {
    // Declared before the server and the clients because their clocks refer to it. Time passes
    // only when the test changes it.
    double now = 100.0;
    RoomServerOptions options;
    options.Clock = [&now] { return now; };
    auto server = std::make_shared<RoomServer>(options);
    Seen seen[2];
    InProcessRoomClient a(server, [&now] { return now; }), b(server, [&now] { return now; });
    InProcessRoomClient* clients[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        clients[i]->AddCallbacks(&seen[i]);
        clients[i]->RegisterView(kView, &seen[i]);
        clients[i]->Connect("v3.0.6");
    }
    auto pump = [&] {
        for (InProcessRoomClient* c : clients) c->Dispatch();
    };
    pump();
    a.CreateRoom("r", {}, {});
    pump();
    b.JoinRoom("r");
    pump();
    ASSERT_TRUE(b.InRoom());
    // Set after the join on purpose: with the clock standing still, a delayed link would never
    // deliver the join's answer.
    server->SetLatencySeconds(b.ConnectionId(), 0.5);
    a.SendCall(kView, "Timed", RpcTarget::Others, {});
    // The call is sent at 100.0 and due at 100.5. At 100.4 it is still held, and the next step to
    // 100.6 releases it.
    now += 0.4;
    pump();
    EXPECT_FALSE(seen[1].Saw("call Timed"));
    now += 0.2;
    pump();
    EXPECT_TRUE(seen[1].Saw("call Timed"));
    EXPECT_DOUBLE_EQ(seen[1].calls.back().SentTime, 100.0);  // stamped by the server when it relayed
}

}  // namespace

// The server tells every member each member's round trip as it measures it, a joiner those
// measured before it came; a member cannot tell the others a figure of its own.
TEST(RoomRoundTrips, EveryMemberReadsTheServersMeasurementOfEachMemberAndNoForgedOne) {
    // Atomic because the test changes it while the server may read it on the clients' threads.
    std::atomic<double> now{100.0};
    realtime::RoomServerOptions options;
    options.Clock = [&now] { return now.load(); };
    MultiClientFixture run(3, {}, options);
    realtime::RoomServer& server = run.Rooms().Server();
    const auto on = [&](int i, const std::function<void(IRoomClient&)>& fn) {
        run.Run(i, [&](engine::World&) { fn(*IRoomClient::Current()); });
    };
    // Gives client i's view of the room as pairs of member id and round trip, in the order of its
    // member list, so one comparison covers both the figures and the order.
    const auto readings = [&](int i) {
        std::vector<std::pair<int32_t, int32_t>> read;
        on(i, [&](IRoomClient& c) {
            for (const RoomMember& m : c.Members()) read.emplace_back(m.Id, m.RoundTrip);
        });
        return read;
    };
    using Readings = std::vector<std::pair<int32_t, int32_t>>;
    run.RunAll([](int, engine::World&) { IRoomClient::Current()->Connect("v3.0.6"); });
    ASSERT_TRUE(run.StepUntilAll([](int, engine::World&) { return IRoomClient::Current()->InLobby(); }));
    server.SetRoundTripOverride(run.Rooms().ConnectionOf(0), 40);
    server.SetRoundTripOverride(run.Rooms().ConnectionOf(1), 120);
    // Client 2 is measured while it is still in the lobby; the figure of 75 is then ready when it
    // joins later.
    server.SetRoundTripOverride(run.Rooms().ConnectionOf(2), 75);
    now = now + 2.5;  // the next probes measure
    run.StepFrames(3);
    on(0, [](IRoomClient& c) { c.CreateRoom("Match", {}, {}); });
    ASSERT_TRUE(run.StepUntil([&] { return readings(0).size() == 1; }, 120));
    on(1, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(run.StepUntil([&] { return readings(0).size() == 2 && readings(1).size() == 2; }, 120));
    run.StepFrames(2);
    EXPECT_EQ(readings(0), (Readings{{1, 40}, {2, 120}}));
    EXPECT_EQ(readings(1), (Readings{{1, 40}, {2, 120}}));

    // Member 2 claims 1 ms for himself: the server takes no such frame from a client.
    Frame claim;
    // A well-formed frame, so that its kind and not its encoding is what gets it turned away. If
    // it were taken, the others would read 1 for member 2 instead of 120.
    claim.Kind = FrameKind::MemberRoundTrip;
    claim.MemberId = 2;
    claim.Other = 1;
    Bytes forged;
    ASSERT_TRUE(FrameCodec::Encode(claim, forged));
    server.Receive(run.Rooms().ConnectionOf(1), forged);
    run.StepFrames(3);
    EXPECT_EQ(readings(0), (Readings{{1, 40}, {2, 120}}));

    // A later joiner reads what was measured before it came, and the others read its figure.
    on(2, [](IRoomClient& c) { c.JoinRoom("Match"); });
    ASSERT_TRUE(run.StepUntil([&] { return readings(2).size() == 3 && readings(0).size() == 3; }, 120));
    run.StepFrames(2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readings(i), (Readings{{1, 40}, {2, 120}, {3, 75}})) << "client " << i;

    // A new measurement reaches every member.
    server.SetRoundTripOverride(run.Rooms().ConnectionOf(1), 90);
    // Stepping frames does not move the server's clock, so the new override would go unmeasured
    // without this second push.
    now = now + 2.5;
    run.StepFrames(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readings(i), (Readings{{1, 40}, {2, 90}, {3, 75}})) << "client " << i;
}
