// What a client in the lobby learns from the server: its region, the rooms it may list (with only
// their lobby-visible values) and how many players are online; and how long a paused application
// keeps its connection.
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace realtime;

// Only a disconnect is recorded, so an empty log means the connection was never reported lost, and
// a one-entry log means it was reported once.
class Seen final : public IRoomCallbacks {
public:
    std::vector<std::string> log;
    void OnDisconnected(const std::string& cause) override { log.push_back("disconnected " + cause); }
};

class LobbyList : public testing::Test {
protected:
    // count may be at most 4: each client made here gets its own entry of seen, which has a fixed
    // size. Clients that a test adds later have no entry.
    void Start(RoomServerOptions options, int count) {
        // The server and every client read the same now, so time stands still until a test moves
        // it and no test has to sleep.
        options.Clock = [this] { return now; };
        server = std::make_shared<RoomServer>(options);
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<InProcessRoomClient>(server, [this] { return now; }));
            clients.back()->AddCallbacks(&seen[i]);
            clients.back()->Connect("v3.0.6");
        }
        PumpAll();
    }
    // One Dispatch for each client, in index order. Client 0 has its turn before the others, so
    // what a later client does in this pass can reach it only in the next one.
    void PumpAll() {
        for (auto& c : clients) c->Dispatch();
    }
    // Moves the clock past the list interval and lets everyone read the fresh list.
    void NextList() {
        now += 1.01;
        PumpAll();
        PumpAll();
    }

    // Declared before the server and the clients, so it is destroyed after them; their clock
    // lambdas read it through this.
    double now = 100.0;
    std::shared_ptr<RoomServer> server;
    std::vector<std::unique_ptr<InProcessRoomClient>> clients;
    Seen seen[4];
};

TEST_F(LobbyList, TheServerNamesItsRegionAndListsVisibleRoomsWithTheirLobbyValuesOnly) {
    RoomServerOptions options;
    options.Region = "asia";
    Start(options, 4);
    EXPECT_EQ(clients[3]->CloudRegion(), "asia");
    EXPECT_TRUE(clients[3]->RoomList().empty());
    EXPECT_EQ(clients[3]->CountOfPlayers(), 4);

    RoomOptions listed;
    listed.MaxPlayers = 8;
    listed.LobbyKeys = {"C0", "C5"};
    // Secret is a room property but not one of LobbyKeys, so it must be missing from the listed
    // values below.
    clients[0]->CreateRoom("ROOM12345", listed, {{"C0", uint8_t{1}}, {"C5", int32_t{1500}}, {"Secret", int32_t{7}}});
    RoomOptions hidden = listed;
    hidden.IsVisible = false;
    clients[1]->CreateRoom("HIDDEN", hidden, {{"C0", uint8_t{0}}});
    PumpAll();
    clients[2]->JoinRoom("ROOM12345");
    PumpAll();
    NextList();

    const std::vector<RoomInfo>& rooms = clients[3]->RoomList();
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].Name, "ROOM12345");
    EXPECT_EQ(rooms[0].PlayerCount, 2);
    EXPECT_EQ(rooms[0].MaxPlayers, 8);
    EXPECT_TRUE(rooms[0].IsOpen);
    const Properties expected{{"C0", uint8_t{1}}, {"C5", int32_t{1500}}};
    EXPECT_EQ(rooms[0].CustomProperties, expected);
    // Clients 0 and 2 are in ROOM12345 and client 1 is in HIDDEN: a room kept off the list still
    // counts its players. Client 3 is the one left on the master.
    EXPECT_EQ(clients[3]->CountOfPlayersInRooms(), 3);
    EXPECT_EQ(clients[3]->CountOfPlayersOnMaster(), 1);
    EXPECT_EQ(clients[3]->CountOfPlayers(), 4);

    // A closed room stays listed, marked closed.
    clients[0]->SetRoomOpenAndVisible(false, true);
    PumpAll();
    NextList();
    ASSERT_EQ(clients[3]->RoomList().size(), 1u);
    EXPECT_FALSE(clients[3]->RoomList()[0].IsOpen);
}

TEST_F(LobbyList, ABigLobbyIsListedWithinOneFrameFullestFirst) {
    RoomServerOptions options;
    // Well above the 301 rooms made here, so the frame size cuts the list and not this limit.
    options.MaxListedRooms = 1000;
    Start(options, 2);
    for (int i = 0; i < 300; ++i) {
        auto client = std::make_unique<InProcessRoomClient>(server, [this] { return now; });
        client->Connect("v3.0.6");
        client->Dispatch();
        RoomOptions room;
        room.LobbyKeys = {"C1"};
        // Large lobby values, so the whole list cannot fit one frame.
        client->CreateRoom("R" + std::to_string(i), room, {{"C1", std::string(400, 'x')}});
        client->Dispatch();
        // The client has to live on: its room needs its member for the count of 302 at the end.
        clients.push_back(std::move(client));
    }
    // Created last, and with its second player the only room holding more than one, so its first
    // place in the list comes from the player count and not from the order of creation.
    clients[0]->CreateRoom("FULLEST", {}, {});
    PumpAll();
    clients[1]->JoinRoom("FULLEST");
    PumpAll();
    // A new client gets the current list on connecting, so the clock need not pass the list
    // interval here.
    InProcessRoomClient watcher(server, [this] { return now; });
    watcher.Connect("v3.0.6");
    watcher.Dispatch();
    ASSERT_FALSE(watcher.RoomList().empty());
    // A loose upper bound, not the exact number that fits: 300 rooms with 400 characters each are
    // 120000 bytes of values alone.
    EXPECT_LT(watcher.RoomList().size(), 200u);
    EXPECT_EQ(watcher.RoomList()[0].Name, "FULLEST");
    // 300 single players plus the two in FULLEST. The rooms cut from the list are counted too, and
    // the watcher is in no room.
    EXPECT_EQ(watcher.CountOfPlayersInRooms(), 302);
}

TEST_F(LobbyList, JoinOrCreateCreatesOnceAndThenJoins) {
    Start({}, 2);
    struct Rooms final : IRoomCallbacks {
        std::vector<std::string> log;
        void OnCreatedRoom() override { log.push_back("created"); }
        void OnJoinedRoom() override { log.push_back("joined"); }
    } first, second;
    clients[0]->AddCallbacks(&first);
    clients[1]->AddCallbacks(&second);
    clients[0]->JoinOrCreateRoom("ROOM11111", {}, {{"C0", uint8_t{0}}});
    PumpAll();
    // The same name with another C0, so the check at the end can tell whose value the room kept.
    clients[1]->JoinOrCreateRoom("ROOM11111", {}, {{"C0", uint8_t{1}}});
    PumpAll();
    EXPECT_EQ(first.log, (std::vector<std::string>{"created", "joined"}));
    EXPECT_EQ(second.log, std::vector<std::string>{"joined"});
    ASSERT_EQ(clients[1]->Members().size(), 2u);
    // The joiner's values do not replace the room's.
    EXPECT_EQ(clients[1]->RoomProperties().at("C0"), Value(uint8_t{0}));
}

TEST_F(LobbyList, APauseLongerThanTheBackgroundTimeOutEndsTheConnection) {
    Start({}, 2);
    clients[0]->SetBackgroundTimeout(5.0f);
    clients[1]->SetBackgroundTimeout(5.0f);
    clients[0]->SetApplicationPaused(true);
    clients[1]->SetApplicationPaused(true);
    // Both pause at 100. Client 1 resumes at 104, after 4 of its 5 seconds. The pump comes at
    // 105.5, when client 0 has been paused for 5.5 seconds and is over its limit; client 1 would
    // be too if resuming did not end its pause.
    now += 4.0;
    clients[1]->SetApplicationPaused(false);  // back in time
    now += 1.5;
    PumpAll();
    EXPECT_FALSE(clients[0]->IsConnected());
    EXPECT_EQ(seen[0].log, std::vector<std::string>{"disconnected ClientTimeout"});
    EXPECT_TRUE(clients[1]->IsConnected());
    EXPECT_TRUE(seen[1].log.empty());
}

TEST_F(LobbyList, AFlushSendsTheWrittenStreamAtOnce) {
    Start({}, 2);
    clients[0]->CreateRoom("S", {}, {});
    PumpAll();
    clients[1]->JoinRoom("S");
    PumpAll();
    struct Receiver final : IRemoteCallReceiver {
        int updates = 0;
        void OnRemoteCall(const RemoteCall&) override {}
        void OnStreamUpdate(const StreamUpdate&) override { ++updates; }
    } receiver;
    clients[1]->RegisterView(1001, &receiver);
    // One send per second, while now never moves in this test: the second write cannot fall due by
    // itself, so only the explicit flush can deliver it.
    clients[0]->SetStreamRate(1);
    clients[0]->WriteStream(1001, {int32_t{1}});
    clients[0]->Dispatch();  // the first send of the rate
    clients[0]->WriteStream(1001, {int32_t{2}});
    clients[0]->Dispatch();  // within the second: held back
    clients[1]->Dispatch();
    // Client 1 has dispatched after both writes, so a count of 1 shows that the second was still
    // held by the sender and not merely unread.
    EXPECT_EQ(receiver.updates, 1);
    clients[0]->SendOutgoingCommands();
    clients[1]->Dispatch();
    EXPECT_EQ(receiver.updates, 2);
}

}  // namespace
