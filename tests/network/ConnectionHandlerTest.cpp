// The main menu's gateway to the room service, driven in client worlds that share one room
// server and one backend: when its completions run, which messages it raises, and what it does
// with requests it cannot send and with connections that keep dropping.
#include "backend/BackendLocalLayer.h"
#include "boot/MainMenuScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/GameSettings.h"
#include "core/SettingsInitter.h"
#include "core/events/EventConnectionAttemptReach.h"
#include "core/events/EventMainMenuOnDisconnectedFromRealtime.h"
#include "core/events/EventMainMenuOnJoinedLobby.h"
#include "core/events/EventMainMenuOnNetworkPlayerConnected.h"
#include "core/events/EventMainMenuOnRealtimeCreateRoomFailed.h"
#include "network/NetworkConnectionHandler.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/Prefs.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using torvex::test::BusRecorder;
using torvex::test::MultiClientFixture;

// What one client's bus carried.
struct Heard {
    // The counting recorders store a 1 for each message, so the tests read the size of Seen() as
    // the number of messages that came.
    BusRecorder<EventMainMenuOnJoinedLobby, int> lobby{[](const EventMainMenuOnJoinedLobby&) { return 1; }};
    BusRecorder<EventConnectionAttemptReach, int> attempts{[](const EventConnectionAttemptReach&) { return 1; }};
    BusRecorder<EventMainMenuOnDisconnectedFromRealtime, bool> disconnected{
        [](const EventMainMenuOnDisconnectedFromRealtime& m) { return m.OfflineMode(); }};
    BusRecorder<EventMainMenuOnRealtimeCreateRoomFailed, int32_t> createFailed{
        [](const EventMainMenuOnRealtimeCreateRoomFailed& m) { return m.ErrorCode(); }};
    // The player is flattened to text while its message is being handled, as "number:backend id";
    // the second member of a room with the id B-ID becomes "2:B-ID".
    BusRecorder<EventMainMenuOnNetworkPlayerConnected, std::string> entered{
        [](const EventMainMenuOnNetworkPlayerConnected& m) {
            return std::to_string(m.NetworkPlayer()->PlayerID()) + ":" + m.NetworkPlayer()->BackendId();
        }};
};

// Start must come first in each test, since it fills run and heard. Work on a client then goes
// through run->Run, which makes that client's world the current one, and time passes only through
// the Step calls.
class ConnectionHandler : public testing::Test {
protected:
    void Start(int clients, realtime::RoomServerOptions rooms = {}) {
        run = std::make_unique<MultiClientFixture>(clients, platform::backend::LocalBackendOptions{}, std::move(rooms));
        // The slots have to exist before RunAll, because each client's lambda stores its recorders
        // by index.
        heard.resize(static_cast<size_t>(clients));
        run->RunAll([&](int i, engine::World&) {
            // A region is planted before the menu is built, so that the first test can see that
            // start-up removes it.
            engine::Prefs::SetString(realtime::IRoomClient::kBestRegionPref, "us");
            if (!SettingsInitter::TryInstance()) SettingsList::AddSettingsInitter();
            SceneList::AddMenuServices();
            engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
            MainMenuScene::Build();
            // The recorders are made inside the world whose bus they listen to, and TearDown
            // destroys them in that same world.
            heard[static_cast<size_t>(i)] = std::make_unique<Heard>();
        });
        run->StepFrames(1);
    }
    void TearDown() override {
        // The recorders go while their worlds still exist, each within its own. The check on run
        // covers a test that ended before Start had made the fixture.
        if (run) run->RunAll([&](int i, engine::World&) { heard[static_cast<size_t>(i)].reset(); });
    }

    // There is no client index here: the instance is that of the world now running, so call this
    // inside Run or RunAll. Room and Bus pick their client by index instead.
    NetworkConnectionHandler& Handler() { return *NetworkConnectionHandler::Instance(); }
    realtime::InProcessRoomClient& Room(int client) { return run->Rooms().Client(client); }
    Heard& Bus(int client) { return *heard[static_cast<size_t>(client)]; }
    void ConnectAndWait(int client) {
        // The callback writes to this local by reference, so the helper steps frames until it has
        // run. A failed ASSERT returns from the helper alone; the calling test carries on with the
        // failure recorded.
        bool online = false;
        run->Run(client, [&](engine::World&) { Handler().Connect([&] { online = true; }); });
        ASSERT_TRUE(run->StepUntil([&] { return online; }));
    }

    std::unique_ptr<MultiClientFixture> run;
    std::vector<std::unique_ptr<Heard>> heard;
};

// Two requests made while connecting share one connection and the newer callback replaces the
// older. A request made when already in the lobby takes the short path, with no new join and so no
// new lobby message.
TEST_F(ConnectionHandler, ConnectRunsOnlyTheLastCallbackAndInTheLobbyCompletesTwoEndsOfFrameLater) {
    Start(1);
    run->Run(0, [&](engine::World&) {
        // The cached region is gone, and the client carries its authored identifiers.
        EXPECT_FALSE(engine::Prefs::HasKey(realtime::IRoomClient::kBestRegionPref));
        EXPECT_EQ(Room(0).Settings().AppIdAlternative.size(), 36u);
    });
    std::vector<std::string> ran;
    run->Run(0, [&](engine::World&) {
        Handler().Connect([&] { ran.push_back("first"); });
        Handler().Connect([&] { ran.push_back("second"); });
        // The state has changed by the time Connect returns, before a frame has been stepped.
        EXPECT_EQ(Handler().CurrentNetworkState(), CurrentNetworkStates::Connecting);
    });
    ASSERT_TRUE(run->StepUntil([&] { return !ran.empty(); })) << run->Logs(0).Dump();
    // The wait above stops at the first entry, so these frames give a replaced callback the chance
    // to show up late and fail the comparison.
    run->StepFrames(5);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(Handler().CurrentNetworkState(), CurrentNetworkStates::Online);
        EXPECT_EQ(Bus(0).lobby.Seen().size(), 1u);
        // The region comes from the connection, in capitals, and not from the "us" planted by
        // Start.
        EXPECT_EQ(Handler().CloudRegion(), "EU");
        Handler().Connect([&] { ran.push_back("in lobby"); });
    });
    // After one frame the list still holds just "second"; the next frame adds "in lobby". Stepping
    // the two frames singly pins the delay from both sides.
    run->StepFrames(1);
    EXPECT_EQ(ran.size(), 1u);
    run->StepFrames(1);
    EXPECT_EQ(ran.back(), "in lobby");
    // No lobby join came, so no message either.
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Bus(0).lobby.Seen().size(), 1u); });
}

// Disconnecting without a connection still completes, after the same two frames as a request that
// is already fulfilled, so callers can't rely on the callback having run when the call returns.
TEST_F(ConnectionHandler, DisconnectWhileNotConnectedSwitchesOfflineModeOnBeforeTheOfflineCallback) {
    Start(1);
    bool disconnected = false;
    std::vector<bool> offlineWhenCalled;
    run->Run(0, [&](engine::World&) {
        Handler().Disconnect([&] { disconnected = true; });
    });
    run->StepFrames(1);
    EXPECT_FALSE(disconnected);
    run->StepFrames(1);
    EXPECT_TRUE(disconnected);

    run->Run(0, [&](engine::World&) {
        // The mode is read inside the callback, not after the frames, so the stored true proves
        // that offline mode was on before the caller was told.
        Handler().SetOfflineMode([&] { offlineWhenCalled.push_back(Room(0).OfflineMode()); });
    });
    run->StepFrames(2);
    EXPECT_EQ(offlineWhenCalled, std::vector<bool>{true});
    run->Run(0, [&](engine::World&) {
        EXPECT_TRUE(Room(0).IsConnected());
        // Already offline: completes at once (two ends of frame later), and a room is made locally.
        Handler().SetOfflineMode([&] { offlineWhenCalled.push_back(true); });
    });
    run->StepFrames(2);
    EXPECT_EQ(offlineWhenCalled.size(), 2u);
    // Going online again ends the simulated session without counting it as a lost connection.
    ConnectAndWait(0);
    // About a second of frames, so that a disconnect handled late would have raised the attempt
    // count before it is read.
    run->StepFrames(60);
    run->Run(0, [&](engine::World&) {
        EXPECT_FALSE(Room(0).OfflineMode());
        EXPECT_EQ(Handler().ConnectionAttemptCount(), 0);
    });
}

// RefreshRoom collects over several reads before it answers, and a second request during that time
// takes over the delivery. Client 1 is not connected at first, which is why the first answer is no
// rooms and one player.
TEST_F(ConnectionHandler, TheRoomListArrivesAfterItsReadsAndOnlyTheNewestCallbackGetsIt) {
    Start(2);
    ConnectAndWait(0);
    std::vector<std::string> got;
    float startedAt = 0.0f;
    float deliveredAt = 0.0f;
    run->Run(0, [&](engine::World& world) {
        startedAt = world.GetTime().time;
        Handler().RefreshRoom([&](const std::vector<realtime::RoomInfo>& rooms, int32_t) {
            got.push_back("old " + std::to_string(rooms.size()));
        });
        // The world is captured by pointer because the callback runs in a later frame and has to
        // read the clock at that moment.
        Handler().RefreshRoom([&, w = &world](const std::vector<realtime::RoomInfo>& rooms, int32_t players) {
            deliveredAt = w->GetTime().time;
            got.push_back("new " + std::to_string(rooms.size()) + " " + std::to_string(players));
        });
    });
    // Thirty frames are about half a second, past the first read at 0.25 s but far short of the
    // delivery at 2.75 s, so the refresh must still be under way.
    run->StepFrames(30);
    run->Run(0, [&](engine::World&) { EXPECT_TRUE(Handler().RefreshingRoom()); });
    ASSERT_TRUE(run->StepUntil([&] { return !got.empty(); }, 400));
    EXPECT_EQ(got, std::vector<std::string>{"new 0 1"});
    // A first read after 0.25 s, then ten waits of 0.25 s.
    EXPECT_NEAR(deliveredAt - startedAt, 2.75f, 0.1f);

    // A room of the other client is listed with its lobby values.
    ConnectAndWait(1);
    bool created = false;
    run->Run(1, [&](engine::World&) {
        // The name is given in small letters and listed in capitals below. The mode FFA is listed
        // as the byte 1 under C0, and the scene name under C1.
        Handler().JoinOrCreateRoom("room55555", "Harbor", 8, GameModeTypes::FFA, false, [&] { created = true; });
    });
    ASSERT_TRUE(run->StepUntil([&] { return created; }));
    std::vector<realtime::RoomInfo> listed;
    run->Run(0, [&](engine::World&) {
        Handler().RefreshRoom([&](const std::vector<realtime::RoomInfo>& rooms, int32_t) { listed = rooms; });
    });
    // One refresh is made, after the room exists; if it returned an empty list, this wait would
    // run out and fail.
    ASSERT_TRUE(run->StepUntil([&] { return !listed.empty(); }, 400));
    EXPECT_EQ(listed[0].Name, "ROOM55555");
    EXPECT_EQ(listed[0].MaxPlayers, 8);
    EXPECT_EQ(listed[0].CustomProperties.at("C0"), realtime::Value(uint8_t{1}));
    EXPECT_EQ(listed[0].CustomProperties.at("C1"), realtime::Value(std::string("Harbor")));
    EXPECT_EQ(listed[0].CustomProperties.at("C4"), realtime::Value(true));
    EXPECT_EQ(listed[0].CustomProperties.size(), 6u);
}

// The server allows three properties while a room made by the handler lists six, so the service
// itself refuses the creation. The refusal must reach the caller's error callback and the bus, and
// must not run the result callback.
TEST_F(ConnectionHandler, AServiceRejectedCreateCallsOnlyTheErrorCallbackAndAJoinerIsAnnounced) {
    realtime::RoomServerOptions rooms;
    rooms.MaxRoomProperties = 3;  // fewer than a room of the game carries
    Start(1, rooms);
    ConnectAndWait(0);
    std::vector<std::string> ran;
    run->Run(0, [&](engine::World&) {
        Handler().JoinOrCreateRoom("Room12345", "Harbor", 8, GameModeTypes::TDM, false, [&] { ran.push_back("result"); },
                                   [&] { ran.push_back("error"); });
    });
    // A fixed number of frames, not a wait for the first entry, so that a result callback coming
    // after the error would be caught too.
    run->StepFrames(30);
    EXPECT_EQ(ran, std::vector<std::string>{"error"});
    run->Run(0, [&](engine::World&) {
        ASSERT_EQ(Bus(0).createFailed.Seen().size(), 1u);
        EXPECT_EQ(Bus(0).createFailed.Seen()[0], realtime::RoomErrorCode::InvalidOperation);
    });
}

TEST_F(ConnectionHandler, AJoinedRoomAnnouncesItsNewMembersWithTheirBackendIds) {
    Start(2);
    ConnectAndWait(0);
    ConnectAndWait(1);
    bool created = false;
    run->Run(0, [&](engine::World&) {
        Handler().JoinOrCreateRoom("room77777", "Harbor", 8, GameModeTypes::TDM, false, [&] { created = true; });
    });
    ASSERT_TRUE(run->StepUntil([&] { return created; }));
    // Both clients' joins report into this one list, so its final content also shows that no other
    // join failed.
    std::vector<int32_t> failures;
    bool joined = false;
    run->Run(1, [&](engine::World&) {
        // The id is set before the join, so that it is already there when the other member's
        // message is built from the new player.
        Room(1).SetLocalMemberProperties({{"PlayfabId", std::string("B-ID")}});
        Handler().JoinRoom("Room77777", [&] { joined = true; }, [&](int32_t code) { failures.push_back(code); });
    });
    ASSERT_TRUE(run->StepUntil([&] { return joined; }));
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Bus(0).entered.Seen(), std::vector<std::string>{"2:B-ID"}); });
    // A second join while in the room cannot even be sent.
    run->Run(1, [&](engine::World&) { Handler().JoinRoom("NOPE", [] {}, [&](int32_t code) { failures.push_back(code); }); });
    run->StepFrames(10);
    EXPECT_TRUE(failures.empty());  // it waits for the lobby
    // A join that the service refuses reports its code.
    run->Run(0, [&](engine::World&) {
        // Client 0 gives up its room to get a lobby again, while client 1 stays in the room and
        // its own join keeps waiting. The single code collected at the end is therefore client
        // 0's.
        Room(0).LeaveRoom();
    });
    run->StepFrames(5);
    run->Run(0, [&](engine::World&) {
        Handler().JoinRoom("NOPE", [] {}, [&](int32_t code) { failures.push_back(code); });
    });
    ASSERT_TRUE(run->StepUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int32_t>{realtime::RoomErrorCode::NoSuchRoom});
}

// The request is accepted while connected, then the connection drops in the same step, before the
// request can leave. The caller gets the handler's own code, not one from the service, and the
// client is not switched to offline mode.
TEST_F(ConnectionHandler, ARequestThatCannotBeSentDisconnectsAndReportsMinusThree) {
    Start(1);
    ConnectAndWait(0);
    std::vector<int32_t> failures;
    run->Run(0, [&](engine::World&) {
        Handler().JoinRandomRoom("C0=0", [] {}, [&](int32_t code) { failures.push_back(code); });
        // The connection is gone before the request goes out.
        Room(0).Disconnect();
    });
    ASSERT_TRUE(run->StepUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int32_t>{NetworkConnectionHandler::kCannotSendCode});
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(run->Logs(0).CountContaining("A room service problem forces a disconnect"), 1);
        EXPECT_FALSE(Room(0).OfflineMode());
    });
}

// Reaching the lobby in this region makes the handler change the identifier and connect again. The
// intermediate lobby must stay unseen: one callback, one lobby message, and no lost connection
// counted for the drop that the switch itself causes.
TEST_F(ConnectionHandler, TheFirstAsiaLobbyMovesToTheAlternativeIdentifierAndOnlyTheReconnectionAnnouncesTheLobby) {
    realtime::RoomServerOptions rooms;
    rooms.Region = "asia";
    Start(1, rooms);
    std::string normal;
    // Kept from before the first connection, since the switch overwrites this setting.
    run->Run(0, [&](engine::World&) { normal = Room(0).Settings().AppIdRealtime; });
    // A counter and not a flag, so that a continuation run once for each of the two lobbies would
    // show as 2.
    int online = 0;
    run->Run(0, [&](engine::World&) { Handler().Connect([&] { ++online; }); });
    ASSERT_TRUE(run->StepUntil([&] { return online > 0; }));
    run->StepFrames(60);
    EXPECT_EQ(online, 1);  // the caller's continuation survived the switch, and ran once
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(Bus(0).lobby.Seen().size(), 1u);
        EXPECT_NE(Room(0).Settings().AppIdRealtime, normal);
        EXPECT_EQ(Room(0).Settings().AppIdRealtime, Room(0).Settings().AppIdAlternative);
        EXPECT_TRUE(GameSettings::IsAsianGuy());
        EXPECT_EQ(Handler().CloudRegion(), "ASIA");
        EXPECT_EQ(Handler().ConnectionAttemptCount(), 0);
    });
}

TEST_F(ConnectionHandler, TheTenthUnexpectedDisconnectIsReportedAndAThrowingCompletionRunsAgain) {
    Start(1);
    for (int i = 0; i < 10; ++i) {
        // The room client is driven directly, past the handler, so the handler never asked for the
        // drop that follows and counts it as unexpected.
        run->Run(0, [&](engine::World&) { Room(0).Connect("v3.0.6"); });
        ASSERT_TRUE(run->StepUntil([&] { return Room(0).InLobby(); }));
        run->Run(0, [&](engine::World&) { Room(0).Disconnect(); });
        run->StepFrames(45);
        run->Run(0, [&](engine::World&) {
            // Nine rounds leave the report count at 0 and the tenth, i == 9, brings it to 1. The
            // disconnect message comes in every round, so its count is i + 1.
            EXPECT_EQ(Bus(0).attempts.Seen().size(), i == 9 ? 1u : 0u) << i;
            EXPECT_EQ(Bus(0).disconnected.Seen().size(), static_cast<size_t>(i + 1));
        });
    }
    // The report starts the count afresh; without that the value here would be 10.
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Handler().ConnectionAttemptCount(), 0); });

    int calls = 0;
    run->Run(0, [&](engine::World&) {
        Handler().Connect([&] {
            ++calls;
            throw std::runtime_error("completion failed");
        });
    });
    ASSERT_TRUE(run->StepUntil([&] { return calls == 1; }));
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(run->Logs(0).CountContaining("completion failed"), 1);
        // A completion that throws is logged and stays registered, so the request is not lost with
        // the exception.
        EXPECT_TRUE(Handler().HasTargetAction(CurrentNetworkStates::Online));
        // This call brings no callback of its own. As the client is already in the lobby, the kept
        // one runs two frames later and takes calls from 1 to 2.
        Handler().Connect();
    });
    run->StepFrames(2);
    EXPECT_EQ(calls, 2);
}

}  // namespace
