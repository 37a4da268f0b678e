// What the room server does with a member that floods it, writes what only the master may, or
// outlives its ids: the honest members keep their links, rooms and records. Clients without
// worlds on a server whose clock the test moves; a hostile member's frames go to the server raw.
#include "platform/engine/Log.h"
#include "platform/realtime/FrameCodec.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace realtime;

constexpr int32_t kView = 100;

class Seen final : public IRoomCallbacks, public IRemoteCallReceiver {
public:
    std::vector<std::string> log;
    std::vector<int32_t> roomWriters;
    int calls = 0;
    int streams = 0;

    void OnJoinedRoom() override { log.push_back("joined"); }
    void OnJoinRoomFailed(int32_t code, const std::string&) override { log.push_back("join failed " + std::to_string(code)); }
    void OnDisconnected(const std::string&) override { log.push_back("disconnected"); }
    void OnPlayerEnteredRoom(const RoomMember& m) override { log.push_back("entered " + std::to_string(m.Id)); }
    void OnPlayerLeftRoom(const RoomMember& m) override { log.push_back("member left " + std::to_string(m.Id)); }
    void OnMasterClientSwitched(const RoomMember& m) override { log.push_back("master " + std::to_string(m.Id)); }
    void OnRoomPropertiesUpdate(const PropertyBatch&, int32_t writerId) override { roomWriters.push_back(writerId); }
    void OnRemoteCall(const RemoteCall&) override { ++calls; }
    void OnStreamUpdate(const StreamUpdate&) override { ++streams; }

    bool Saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

// A (member 1, master), B (2) and C (3) in room "r"; D connected in the lobby.
class RoomLimits : public testing::Test {
protected:
    static constexpr int kClients = 4;

    void SetUp() override { Start({}); }

    void Start(RoomServerOptions options) {
        clients.clear();
        options.Clock = [this] { return now; };
        server = std::make_shared<RoomServer>(options);
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<InProcessRoomClient>(server, [this] { return now; }));
            clients[i]->AddCallbacks(&seen[i]);
            clients[i]->RegisterView(kView, &seen[i]);
            clients[i]->Connect("v3.0.6");
        }
        PumpAll();
        clients[0]->CreateRoom("r", {}, {{"State", int32_t{2}}});
        PumpAll();
        for (int i : {1, 2}) {
            clients[i]->JoinRoom("r");
            PumpAll();
        }
        ASSERT_TRUE(clients[2]->InRoom());
        logs.Clear();
    }

    void Pump(int i) { clients[i]->Dispatch(); }
    void PumpAll() {
        for (int i = 0; i < kClients; ++i) Pump(i);
    }
    int32_t ConnectionOf(int i) const { return clients[i]->ConnectionId(); }
    // A frame from the member's connection as a modified client would send it.
    void SendRaw(int32_t connection, const Frame& f) {
        Bytes bytes;
        ASSERT_TRUE(FrameCodec::Encode(f, bytes));
        server->Receive(connection, bytes);
    }
    static Frame Call(const std::string& name, int32_t view = kView, std::vector<Value> args = {}) {
        Frame f;
        f.Kind = FrameKind::SendCall;
        f.Flags = static_cast<uint8_t>(RpcTarget::Others);
        f.Other = view;
        f.Text = name;
        f.Values = std::move(args);
        return f;
    }
    // A and B are still in the room with A as master, and each other's calls reach them.
    void ExpectHonestMembersStay() {
        for (int i : {0, 1}) {
            EXPECT_TRUE(server->IsOpen(ConnectionOf(i))) << i;
            EXPECT_TRUE(clients[i]->InRoom()) << i;
            EXPECT_FALSE(seen[i].Saw("disconnected")) << i;
            EXPECT_EQ(clients[i]->MasterId(), 1) << i;
        }
        const int before = seen[1].calls;
        clients[0]->SendCall(kView, "Still", RpcTarget::Others, {});
        PumpAll();
        EXPECT_EQ(seen[1].calls, before + 1);
    }

    double now = 100.0;
    engine::LogCapture logs;
    Seen seen[kClients];  // outlives the clients
    std::shared_ptr<RoomServer> server;
    std::vector<std::unique_ptr<InProcessRoomClient>> clients;
};

TEST_F(RoomLimits, AMemberFloodingCallsIsCutAndTheReadersStay) {
    const int32_t flooder = ConnectionOf(2);
    for (int i = 0; i < 5000; ++i) SendRaw(flooder, Call("Flood"));
    PumpAll();
    EXPECT_FALSE(server->IsOpen(flooder));
    EXPECT_LE(seen[0].calls, static_cast<int>(kSenderFramesPerSecond));
    EXPECT_TRUE(seen[0].Saw("member left 3"));
    ExpectHonestMembersStay();
    EXPECT_EQ(logs.CountContaining("over its budget"), 1) << logs.Dump();
}

TEST_F(RoomLimits, LargeCallsAreHeldToTheByteBudgetAndTheRoomStaysInItsMemoryBound) {
    const int32_t flooder = ConnectionOf(2);
    const Frame big = Call("Big", kView, {Bytes(60 * 1024, 7)});
    size_t most = 0;
    for (int i = 0; i < 1500 && server->IsOpen(flooder); ++i) {
        SendRaw(flooder, big);
        most = std::max(most, server->RoomBytes("r"));
    }
    EXPECT_FALSE(server->IsOpen(flooder));
    EXPECT_LE(most, kMaxRoomBytes);
    EXPECT_LE(most, 3 * kSenderBytesPerSecond);  // what got through before the cut, and the room's own state
    PumpAll();
    ExpectHonestMembersStay();
}

// A member inside its budget, second after second, while B reads nothing: stream updates fill at
// most a share of B's link, so the reliable call that follows still fits.
TEST_F(RoomLimits, StreamUpdatesLeaveRoomForReliableFramesInALinkThatIsNotRead) {
    Frame stream;
    stream.Kind = FrameKind::SendStream;
    stream.Other = kView;
    stream.Values = {glm::vec3(1.0f)};
    for (int second = 0; second < 9; ++second) {
        for (int i = 0; i < 470; ++i) SendRaw(ConnectionOf(2), stream);
        now += 1.0;
    }
    EXPECT_TRUE(server->IsOpen(ConnectionOf(2)));
    for (int i = 0; i < 3; ++i) SendRaw(ConnectionOf(2), Call("AfterStreams"));
    EXPECT_TRUE(server->IsOpen(ConnectionOf(1)));
    Pump(1);
    EXPECT_EQ(seen[1].calls, 3);
    EXPECT_LE(seen[1].streams, static_cast<int>(kMaxQueuedFramesPerLink / kStreamShareOfLink));
    EXPECT_GT(seen[1].streams, 0);
}

TEST_F(RoomLimits, AConnectionTheServerDroppedStaysDropped) {
    const int32_t dropped = ConnectionOf(2);
    const uint8_t garbage[] = {0xEE, 1, 2};
    for (int i = 0; i < 5; ++i) server->Receive(dropped, garbage);
    ASSERT_FALSE(server->IsOpen(dropped));
    Frame connect;
    SendRaw(dropped, connect);
    Frame join;
    join.Kind = FrameKind::JoinRoom;
    join.Text = "r";
    SendRaw(dropped, join);
    SendRaw(dropped, Call("Revenant"));
    Pump(0);
    Pump(1);
    EXPECT_FALSE(server->IsOpen(dropped));
    EXPECT_EQ(seen[0].calls, 0);
    EXPECT_FALSE(seen[0].Saw("entered 4"));
}

// Each write one byte array as large as its bound, so with its key over it; sent raw, past the
// client's own checks.
TEST_F(RoomLimits, PropertiesAndKeptCallsAreBoundedInBytes) {
    const struct {
        FrameKind kind;
        int client;
        size_t bound;
        std::string refusal;
    } writes[] = {
        {FrameKind::SetRoomProperties, 0, kMaxRoomPropertyBytes, "a room holds at most 16384 bytes"},
        {FrameKind::SetMemberProperties, 1, kMaxMemberPropertyBytes, "a member holds at most 4096 bytes"},
        {FrameKind::SendCall, 1, kMaxKeptCallBytesPerMember, "a member keeps at most 8192 bytes of calls"},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.refusal);
        Frame f = Call("Kept", kView, {Bytes(write.bound, 1)});
        f.Kind = write.kind;
        f.Flags = static_cast<uint8_t>(RpcTarget::OthersBuffered);
        f.Batch = {{"Big", Bytes(write.bound, 1)}};
        SendRaw(ConnectionOf(write.client), f);
        PumpAll();
        EXPECT_TRUE(logs.Contains("the service refused: ")) << logs.Dump();
        EXPECT_TRUE(logs.Contains(write.refusal)) << logs.Dump();
        logs.Clear();
    }
    EXPECT_FALSE(clients[2]->RoomProperties().count("Big"));
    EXPECT_FALSE(clients[2]->FindMember(2)->Props.count("Big"));
    EXPECT_EQ(seen[2].calls, 0);
    // The client refuses its own write over the bound before it is sent.
    clients[1]->SetLocalMemberProperties({{"Big", Bytes(kMaxMemberPropertyBytes, 1)}});
    EXPECT_TRUE(logs.Contains("Room client: member properties refused: a member holds at most 4096 bytes")) << logs.Dump();
    EXPECT_FALSE(clients[1]->LocalMemberProperties().count("Big"));
}

// The bounds weigh a batch by what it leaves: a key written twice counts once, at its last value,
// and a removed key frees its room, in short batches and in long ones alike.
TEST_F(RoomLimits, PropertyBoundsWeighABatchByWhatItLeaves) {
    RoomServerOptions options;
    options.MaxRoomProperties = 3;
    options.MaxRoomPropertyBytes = 200;
    Start(options);  // the room holds "State"
    const auto repeated = [](const std::string& key, int times) {
        PropertyBatch batch;
        for (int i = 0; i < times; ++i) batch.emplace_back(key, int32_t{i});
        return batch;
    };
    const auto added = [](int keys, bool thenRemoved) {
        PropertyBatch batch;
        for (int i = 0; i < keys; ++i) batch.emplace_back("E" + std::to_string(i), int32_t{i});
        for (int i = 0; thenRemoved && i < keys; ++i) batch.emplace_back("E" + std::to_string(i), Value{});
        return batch;
    };
    const struct {
        const char* what;
        PropertyBatch batch;
        bool accepted;
        std::vector<std::string> keys;  // what the room holds afterwards
    } writes[] = {
        {"a key added and removed, two added", {{"A", int32_t{1}}, {"A", Value{}}, {"B", int32_t{1}}, {"C", int32_t{1}}}, true, {"B", "C", "State"}},
        {"one key too many", {{"D", int32_t{1}}}, false, {"B", "C", "State"}},
        {"one removed for one added", {{"B", Value{}}, {"D", int32_t{1}}}, true, {"C", "D", "State"}},
        {"a big value replaced by a small one", {{"D", Bytes(300, 1)}, {"D", int32_t{2}}}, true, {"C", "D", "State"}},
        {"a big value", {{"D", Bytes(300, 1)}}, false, {"C", "D", "State"}},
        {"a long batch writing one key", repeated("C", 40), true, {"C", "D", "State"}},
        {"a long batch adding and removing", added(20, true), true, {"C", "D", "State"}},
        {"a long batch adding", added(20, false), false, {"C", "D", "State"}},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        Frame f;
        f.Kind = FrameKind::SetRoomProperties;
        f.Batch = write.batch;
        const size_t before = seen[2].roomWriters.size();
        SendRaw(ConnectionOf(0), f);
        PumpAll();
        EXPECT_EQ(seen[2].roomWriters.size(), before + (write.accepted ? 1 : 0));
        std::vector<std::string> keys;
        for (const auto& [key, value] : clients[2]->RoomProperties()) keys.push_back(key);
        EXPECT_EQ(keys, write.keys);
    }
}

// With a member bound large enough for one member to fill a Joined frame: the joiner is refused
// before anyone sees it enter.
TEST_F(RoomLimits, AJoinerWhoseJoinedFrameWouldBeOverTheFrameLimitGetsAJoinFailure) {
    RoomServerOptions roomy;
    roomy.MaxMemberPropertyBytes = 2 * FrameCodec::kMaxFrameSize;
    Start(roomy);
    Frame write;
    write.Kind = FrameKind::SetMemberProperties;
    for (const char* key : {"Half1", "Half2"}) {
        write.Batch = {{key, Bytes(40 * 1024, 1)}};
        SendRaw(ConnectionOf(1), write);
        PumpAll();
    }
    clients[3]->JoinRoom("r");
    PumpAll();
    EXPECT_TRUE(seen[3].Saw("join failed " + std::to_string(RoomErrorCode::InvalidOperation))) << logs.Dump();
    EXPECT_FALSE(clients[3]->InRoom());
    EXPECT_FALSE(seen[0].Saw("entered 4"));
    write.Batch = {{"Half1", std::monostate{}}, {"Half2", std::monostate{}}};
    SendRaw(ConnectionOf(1), write);
    PumpAll();
    clients[3]->JoinRoom("r");
    PumpAll();
    EXPECT_TRUE(clients[3]->InRoom());
    EXPECT_TRUE(seen[0].Saw("entered 4"));  // the refused join used no id
}

TEST_F(RoomLimits, OnlyTheMasterWritesRoomPropertiesAndFlags) {
    Frame state;
    state.Kind = FrameKind::SetRoomProperties;
    state.Batch = {{"State", int32_t{5}}};
    Frame rewards;
    rewards.Kind = FrameKind::SetRoomProperties;
    rewards.Batch = {{"gerg", true}};
    Frame close;
    close.Kind = FrameKind::SetRoomFlags;
    close.Flags = 0;
    for (int i = 0; i < 3; ++i) {
        for (const Frame* f : {&state, &rewards, &close}) SendRaw(ConnectionOf(1), *f);
    }
    PumpAll();
    EXPECT_EQ(logs.CountContaining("Room server: refused room properties from member 2"), 1) << logs.Dump();
    EXPECT_EQ(logs.CountContaining("Room server: refused room flags from member 2"), 1) << logs.Dump();
    EXPECT_TRUE(logs.Contains("Room client: the service refused: Only the master"));
    EXPECT_TRUE(seen[0].roomWriters.empty());
    EXPECT_EQ(Get<int32_t>(clients[0]->RoomProperties().at("State")), 2);
    EXPECT_FALSE(clients[0]->RoomProperties().count("gerg"));
    EXPECT_TRUE(clients[0]->Options().IsOpen);

    // The client refuses its own non-master write; the master's reaches everyone named as its.
    clients[1]->SetRoomProperties({{"State", int32_t{6}}});
    EXPECT_EQ(Get<int32_t>(clients[1]->RoomProperties().at("State")), 2);
    clients[0]->SetRoomProperties({{"State", int32_t{3}}});
    PumpAll();
    EXPECT_EQ(seen[1].roomWriters, (std::vector<int32_t>{1}));
    EXPECT_EQ(Get<int32_t>(clients[1]->RoomProperties().at("State")), 3);
    clients[3]->JoinRoom("r");
    PumpAll();
    EXPECT_TRUE(clients[3]->InRoom());
}

// Ids are never reused: one member leaving and joining again uses them up, and then joins are refused.
TEST_F(RoomLimits, JoinsAreRefusedOnceTheRoomWouldGiveAnIdPastSixteenBits) {
    const int32_t rejoiner = ConnectionOf(3);
    Frame join;
    join.Kind = FrameKind::JoinRoom;
    join.Text = "r";
    Frame leave;
    leave.Kind = FrameKind::LeaveRoom;
    for (int32_t id = 4; id <= kMaxMemberId; ++id) {
        SendRaw(rejoiner, join);
        SendRaw(rejoiner, leave);
        if (id % 64 == 0) {
            now += 1.0;
            PumpAll();
        }
    }
    PumpAll();
    seen[3].log.clear();
    clients[3]->JoinRoom("r");
    PumpAll();
    EXPECT_EQ(seen[3].log, (std::vector<std::string>{"join failed " + std::to_string(RoomErrorCode::RoomFull)}));
    EXPECT_TRUE(logs.Contains("every member id")) << logs.Dump();
    EXPECT_EQ(clients[0]->Members().size(), 3u);
    EXPECT_EQ(clients[0]->MasterId(), 1);
}

TEST_F(RoomLimits, CallsForUnknownViewsAreLoggedOncePerSenderAndReasonEvenWhenTheyAlternate) {
    for (int i = 0; i < 4000; ++i) {
        SendRaw(ConnectionOf(2), Call(i % 2 ? "Ping" : "Pong", 4242 + i % 2));
        if (i % 400 == 399) {  // inside the budget
            now += 1.0;
            Pump(1);
        }
    }
    EXPECT_TRUE(server->IsOpen(ConnectionOf(2)));
    EXPECT_EQ(logs.CountContaining("for unknown view id"), 2) << logs.Dump();
}

// Ten members, each sending three times what the busiest client of a scripted match sends (about
// 85 frames a second), at 60 frames a second for two and a half seconds: nobody is over the budget.
TEST(RoomBudget, TenMembersAtMatchRatesStayInsideTheirBudgets) {
    constexpr int kMembers = 10;
    constexpr int kCallsPerFrame = 4;  // 240 a second, and 10 stream updates
    constexpr int kFrames = 150;
    double now = 100.0;
    engine::LogCapture logs;
    RoomServerOptions options;
    options.Clock = [&now] { return now; };
    auto server = std::make_shared<RoomServer>(options);
    Seen seen[kMembers];
    std::vector<std::unique_ptr<InProcessRoomClient>> clients;
    for (int i = 0; i < kMembers; ++i) {
        clients.push_back(std::make_unique<InProcessRoomClient>(server, [&now] { return now; }));
        clients[i]->RegisterView(kView, &seen[i]);
        clients[i]->AddCallbacks(&seen[i]);
        clients[i]->Connect("v3.0.6");
        clients[i]->Dispatch();
        if (i == 0) clients[i]->CreateRoom("r", {}, {});
        else clients[i]->JoinRoom("r");
        clients[i]->Dispatch();
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        now += 1.0 / 60.0;
        for (auto& c : clients) {
            for (int k = 0; k < kCallsPerFrame; ++k) c->SendCall(kView, "RPC_PlayerFire", RpcTarget::Others, {int32_t{frame}, glm::vec3(1.0f)});
            c->WriteStream(kView, {glm::vec3(1.0f, 2.0f, 3.0f), glm::quat(1, 0, 0, 0)});
        }
        for (auto& c : clients) c->Dispatch();
    }
    for (auto& c : clients) c->Dispatch();
    EXPECT_FALSE(logs.Contains("budget")) << logs.Dump();
    for (int i = 0; i < kMembers; ++i) {
        EXPECT_TRUE(clients[i]->InRoom()) << i;
        EXPECT_EQ(seen[i].calls, (kMembers - 1) * kCallsPerFrame * kFrames) << i;
    }
}

// The client weighs its own property writes by what they leave, before it sends them: a key
// written again counts at its last value, and a removed key frees its room.
TEST_F(RoomLimits, TheClientWeighsItsOwnPropertyWritesByWhatTheyLeave) {
    Start({});
    const struct {
        const char* what;
        bool room;  // the master's room properties, else member 2's own
        PropertyBatch batch;
        bool accepted;
    } writes[] = {
        {"a large member value", false, {{"Big", Bytes(3000, 1)}}, true},
        {"the same member key again", false, {{"Big", Bytes(3000, 2)}}, true},
        {"one more member value beside it", false, {{"More", Bytes(1500, 1)}}, false},
        {"the large one removed for another", false, {{"Big", Value{}}, {"Other", Bytes(3000, 1)}}, true},
        {"a key over the bound, then small", false, {{"More", Bytes(5000, 1)}, {"More", int32_t{1}}}, true},
        {"a large room value", true, {{"Big", Bytes(10000, 1)}}, true},
        {"the same room key again", true, {{"Big", Bytes(10000, 2)}}, true},
        {"one more room value beside it", true, {{"More", Bytes(10000, 1)}}, false},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        logs.Clear();
        if (write.room) clients[0]->SetRoomProperties(write.batch);
        else clients[1]->SetLocalMemberProperties(write.batch);
        EXPECT_EQ(logs.Contains("properties refused"), !write.accepted) << logs.Dump();
    }
    const Properties& member = clients[1]->LocalMemberProperties();
    EXPECT_FALSE(member.count("Big"));
    EXPECT_EQ(member.at("Other"), Value(Bytes(3000, 1)));
    EXPECT_EQ(member.at("More"), Value(int32_t{1}));
    PumpAll();
    EXPECT_EQ(clients[2]->RoomProperties().at("Big"), Value(Bytes(10000, 2)));
    EXPECT_FALSE(clients[2]->RoomProperties().count("More"));
}

}  // namespace
