// The pre-match lobby in client worlds that share one room server: a room that fills opens the
// map on every member through the master's call, and what other clients send (a forged open-map
// call, a room naming a scene that is no map) changes nothing.
#include "backend/BackendLocalLayer.h"
#include "boot/MainMenuScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/GameSettings.h"
#include "core/SettingsInitter.h"
#include "core/events/EventMatchMakingComplete.h"
#include "network/NetworkConnectionHandler.h"
#include "network/NetworkLobbyHandler.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkSceneHandler.h"
#include "network/RoomLoadingCanvas.h"
#include "core/events/EventMainMenuOnJoinedRoom.h"
#include "core/events/EventMainMenuOnRealtimeCreateRoomFailed.h"
#include "core/EventManager.h"
#include "match/RoomController.h"
#include "hud/MinimapManager.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "platform/ui/Image.h"
#include "menu/InfoBoxPopup.h"
#include "menu/TimerHandlerSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/services/CrashReporter.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using torvex::test::BusRecorder;
using torvex::test::MultiClientFixture;

// Keeps the player count of each completion message; an empty list means that the map was never
// announced on that client.
struct Heard {
    BusRecorder<EventMatchMakingComplete, int32_t> complete{
        [](const EventMatchMakingComplete& m) { return m.PlayerCount(); }};
};

// Every test begins with all its clients online in the lobby of one server. Client 0 creates the
// room through CreateLobbyRoom and so is its master; the others enter with Join, and the test then
// steps frames until the countdown acts.
class Lobby : public testing::Test {
protected:
    void Start(int clients) {
        run = std::make_unique<MultiClientFixture>(clients);
        heard.resize(static_cast<size_t>(clients));
        run->RunAll([&](int i, engine::World& world) {
            // These tests go on to open the map, so the scenes have to be known to each world
            // before anything asks for one.
            SceneList::RegisterScenes(world);
            if (!SettingsInitter::TryInstance()) SettingsList::AddSettingsInitter();
            SceneList::AddMenuServices();
            engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
            MainMenuScene::Build();
            heard[static_cast<size_t>(i)] = std::make_unique<Heard>();
        });
        run->StepFrames(1);
        // The clients connect one after another, so when Start returns without a failure each of
        // them can create or join at once.
        for (int i = 0; i < clients; ++i) {
            bool online = false;
            run->Run(i, [&](engine::World&) { Handler().Connect([&] { online = true; }); });
            ASSERT_TRUE(run->StepUntil([&] { return online; }));
        }
    }
    void TearDown() override { Stop(); }
    // Ends the run: what each world heard goes with its world.
    void Stop() {
        // The order matters: recorders first, each inside its own world, then the worlds, then the
        // empty slots. A second call finds run empty and does nothing, so a test may call Stop
        // itself before TearDown does.
        if (run) run->RunAll([&](int i, engine::World&) { heard[static_cast<size_t>(i)].reset(); });
        run.reset();
        heard.clear();
    }
    NetworkConnectionHandler& Handler() { return *NetworkConnectionHandler::Instance(); }
    realtime::InProcessRoomClient& Room(int client) { return run->Rooms().Client(client); }
    void CreateLobbyRoom(int maxPlayers) {
        bool created = false;
        run->Run(0, [&](engine::World&) {
            Handler().JoinOrCreateRoom("Room22222", "Harbor", maxPlayers, GameModeTypes::TDM, false, [&] { created = true; });
        });
        ASSERT_TRUE(run->StepUntil([&] { return created; }));
    }
    // The same room with a chosen mode, for the tests where the mode decides how the match scene
    // is set up.
    void CreateLobbyRoom(int maxPlayers, GameModeTypes mode) {
        bool created = false;
        run->Run(0, [&](engine::World&) {
            Handler().JoinOrCreateRoom("Room22222", "Harbor", maxPlayers, mode, false, [&] { created = true; });
        });
        ASSERT_TRUE(run->StepUntil([&] { return created; }));
    }
    // Each world has its own clock, so a time must be read within the client's world and compared
    // with times of the same client.
    float Now(int client) {
        float t = 0.0f;
        run->Run(client, [&](engine::World&) { t = engine::Time::time(); });
        return t;
    }
    // The master closes the room when the map starts to open.
    bool Opening() {
        bool opening = false;
        // Read on client 0, whose room options change first, so the moment seen here is that of
        // the decision and not of its arrival at another member.
        run->Run(0, [&](engine::World&) { opening = !Room(0).Options().IsOpen; });
        return opening;
    }
    void Join(int client) {
        bool joined = false;
        run->Run(client, [&](engine::World&) { Handler().JoinRoom("Room22222", [&] { joined = true; }); });
        ASSERT_TRUE(run->StepUntil([&] { return joined; }));
    }

    std::unique_ptr<MultiClientFixture> run;
    std::vector<std::unique_ptr<Heard>> heard;
};

// The average drops the fraction: 100 and 201 sum to 301, and half of that is 150. In the second
// case the sum is 4294967294, too large for 32 bits, but its half fits again.
TEST(LobbyElo, TheRoomEloIsTheMembersAverageSummedIn64Bits) {
    auto member = [](int32_t id, realtime::Value elo) {
        realtime::RoomMember m;
        m.Id = id;
        // The value is passed through with whatever type the caller gave it, which lets one case
        // put text where a number belongs.
        m.Props["C5"] = elo;
        return m;
    };
    EXPECT_EQ(NetworkLobbyHandler::AverageElo({member(1, int32_t{100}), member(2, int32_t{201})}), 150);
    EXPECT_EQ(NetworkLobbyHandler::AverageElo({member(1, int32_t{2147483647}), member(2, int32_t{2147483647})}), 2147483647);
    // A value of another type counts as 0.
    EXPECT_EQ(NetworkLobbyHandler::AverageElo({member(1, std::string("9999")), member(2, int32_t{300})}), 150);
    // A room without members gives 0, so the empty list must not reach the division.
    EXPECT_EQ(NetworkLobbyHandler::AverageElo({}), 0);
}

// The room has two places, so client 1's join fills it and starts the short countdown instead of a
// wait for more players.
TEST_F(Lobby, AFullRoomOpensTheMapOnEveryMemberThroughTheMastersCall) {
    Start(2);
    CreateLobbyRoom(2);
    Join(1);
    // The countdown of the open-map delay, then the master's call; every member pauses its
    // incoming messages for the map.
    ASSERT_TRUE(run->StepUntilAll([](int, engine::World&) { return !realtime::IRoomClient::Current()->IsMessageQueueRunning(); },
                                  600));
    for (int i = 0; i < 2; ++i) {
        run->Run(i, [&](engine::World&) {
            // Exactly one entry, with the count 2, on both clients: the completion message is
            // raised once on every member and not just on the master.
            EXPECT_EQ(heard[static_cast<size_t>(i)]->complete.Seen(), std::vector<int32_t>{2}) << i;
            EXPECT_EQ(GameSettings::PlayingMapName(), std::optional<std::string>("Harbor"));
            // Checked on both clients, because the master's closing and hiding of the room has to
            // reach the other member as well.
            EXPECT_FALSE(Room(i).Options().IsOpen);
            EXPECT_FALSE(Room(i).Options().IsVisible);
            const auto& keys = platform::services::CrashReporter::CustomKeys();
            EXPECT_EQ(keys.at("Map Name"), "Harbor");
            EXPECT_EQ(keys.at("Game Mode"), "TDM");
        });
    }
    // The map loads at the third end of frame after the call.
    ASSERT_TRUE(run->StepUntilAll([](int, engine::World& w) { return w.Scenes().ActiveSceneName() == "Harbor"; }, 30));
}

// A lone player is sent out to try another room, and each such try is counted. Once the count has
// reached the last try, the wait ends with the map opening for one player, and the count starts
// again from 0.
TEST_F(Lobby, ALonePlayerLeavesAfterTheEmptyLobbyWaitAndOnTheLastTryOpensAlone) {
    Start(1);
    CreateLobbyRoom(4);
    // The empty-lobby wait stays within its clamp (3 to 8 s by default).
    run->StepFrames(170);
    run->Run(0, [&](engine::World&) { EXPECT_TRUE(Room(0).InRoom()); });
    ASSERT_TRUE(run->StepUntil([&] { return !Room(0).InRoom(); }, 360));
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(Settings<NetworkLobbySettings>::Instance().CurrentEmptyLobbyTriedTime, 1);
        // The last try: the map opens for the lone player.
        Settings<NetworkLobbySettings>::Instance().CurrentEmptyLobbyTriedTime = 2;
    });
    CreateLobbyRoom(4);
    ASSERT_TRUE(run->StepUntil([&] { return !Room(0).IsMessageQueueRunning(); }, 60 * 60));
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(heard[0]->complete.Seen(), std::vector<int32_t>{1});
        EXPECT_EQ(Settings<NetworkLobbySettings>::Instance().CurrentEmptyLobbyTriedTime, 0);
    });
}

// Two members sit in a room for three and the third client stays outside, so the room never fills
// and an opened map could come from the forged call alone.
TEST_F(Lobby, AForgedOpenMapCallOfAMemberWhoIsNotTheMasterChangesNothing) {
    Start(3);
    CreateLobbyRoom(3);
    Join(1);
    run->Run(1, [&](engine::World&) {
        // The call goes to all members through the server, the sender included, so both clients
        // must refuse it, and each logs its refusal once.
        Room(1).SendCall(NetworkLobbyHandler::kViewId, NetworkLobbyHandler::kOpenMapCall, realtime::RpcTarget::AllViaServer, {});
        // Nor may it close the master's room.
        Room(1).SetRoomProperties({{"C1", std::string("MainMenu")}});
    });
    // Twenty frames are enough for both messages to arrive and far too few for a regular wait to
    // end.
    run->StepFrames(20);
    for (int i = 0; i < 2; ++i) {
        run->Run(i, [&](engine::World&) {
            EXPECT_TRUE(Room(i).IsMessageQueueRunning()) << i;
            EXPECT_TRUE(heard[static_cast<size_t>(i)]->complete.Seen().empty()) << i;
            EXPECT_EQ(Room(i).RoomProperties().at("C1"), realtime::Value(std::string("Harbor")));
            EXPECT_EQ(run->Logs(i).CountContaining("\"RPC_OpenMap\" from a member who is not the master"), 1) << i;
        });
    }
}

// The scene name in a room's properties is checked against the maps of its mode upon entering,
// before anything is loaded or remembered as the playing map.
TEST_F(Lobby, ARoomWhoseSceneIsNoMapOfItsModeIsLeftAndNeverLoaded) {
    Start(2);
    run->Run(0, [&](engine::World&) {
        realtime::RoomOptions options;
        options.MaxPlayers = 4;
        options.LobbyKeys = NetworkConnectionHandler::LobbyKeys();
        // The room is made through the room client itself, because the handler would fill in the
        // properties on its own. C1 names a scene that exists but is no map.
        Room(0).CreateRoom("EVIL", options,
                           {{"C0", uint8_t{0}}, {"C1", std::string("MainMenu")}, {"C2", int32_t{0}}, {"C4", true}, {"C5", int32_t{0}}});
    });
    run->StepFrames(10);
    // Not on the room's creator either: the check is every joiner's.
    run->Run(0, [&](engine::World& world) {
        EXPECT_FALSE(Room(0).InRoom());
        EXPECT_EQ(run->Logs(0).CountContaining("are not a map of the catalogue"), 1);
        EXPECT_TRUE(Room(0).IsMessageQueueRunning());
        EXPECT_NE(GameSettings::PlayingMapName(), std::optional<std::string>("MainMenu"));
        EXPECT_EQ(world.Scenes().ActiveSceneName() == "MainMenu", false);
    });
}

// A third player starts the wait anew with the three-player time. With waits of 20 s and 10 s,
// say, the third joins at about 11 s and the map opens at about 21 s, after the two-player wait
// would have ended at 20 s.
TEST_F(Lobby, TwoPlayersOpenAfterTheTwoPlayerWaitUnlessAThirdRestartsItWithTheThreePlayerTime) {
    Start(3);
    CreateLobbyRoom(4);
    Join(1);
    const float two = Now(0);
    float twoWait = 0.0f, threeWait = 0.0f;
    run->Run(0, [&](engine::World&) {
        twoWait = Settings<NetworkLobbySettings>::Instance().Data.GetPlayerCountWaitTime(2);
        threeWait = Settings<NetworkLobbySettings>::Instance().Data.GetPlayerCountWaitTime(3);
    });
    // The steps below rely on this order; the difference of the two waits is turned into a number
    // of frames and has to be positive.
    ASSERT_GT(twoWait, threeWait);
    // The extra second puts the new deadline about a second behind the old one, far enough apart
    // to tell which of the two opened the map.
    run->StepFrames(static_cast<int>((twoWait - threeWait + 1.0f) * 60.0f));
    EXPECT_FALSE(Opening());
    Join(2);
    const float three = Now(0);
    ASSERT_TRUE(run->StepUntil([&] { return Opening(); }, static_cast<int>((threeWait + 1.0f) * 60.0f)));
    EXPECT_GT(Now(0) - two, twoWait) << "the two-player wait did not open it";
    EXPECT_NEAR(Now(0) - three, threeWait, 0.1f);
}

// The plain case beside the one above: the room has four places, so two members don't fill it and
// nothing but the end of their wait can open the map.
TEST_F(Lobby, TwoPlayersOpenOnceTheTwoPlayerWaitIsOver) {
    float twoWait = 0.0f;
    Start(2);
    run->Run(0, [&](engine::World&) { twoWait = Settings<NetworkLobbySettings>::Instance().Data.GetPlayerCountWaitTime(2); });
    CreateLobbyRoom(4);
    Join(1);
    const float pair = Now(0);
    ASSERT_TRUE(run->StepUntil([&] { return Opening(); }, static_cast<int>((twoWait + 1.0f) * 60.0f)));
    // The tolerance of 0.1 s is six frames, room for the join to arrive and for the wait to be
    // checked once a frame.
    EXPECT_NEAR(Now(0) - pair, twoWait, 0.1f);
}

// Creating the room has already raised the first such message. The second is sent by hand and
// handled within Send, which is why the log can be read straight after it.
TEST_F(Lobby, ASecondJoinedRoomMessageIsLoggedAndIgnored) {
    Start(1);
    CreateLobbyRoom(4);
    run->Run(0, [&](engine::World&) {
        EventManager::Send(EventMainMenuOnJoinedRoom::Create());
        EXPECT_EQ(run->Logs(0).CountContaining("somehow safe check joining room coming twice fix that."), 1);
        EXPECT_TRUE(Room(0).InRoom());
    });
}

// Loading pauses the incoming messages from the call itself until the match scene is up. What
// arrives in between is held back, so the receiver misses nothing and sees nothing early.
TEST_F(Lobby, TheMapLoadsAtTheThirdEndOfFrameAndWhatTheRoomSentMeanwhileArrivesInOrder) {
    // What the match scene would hear on a view of the master's range.
    struct Probe : realtime::IRemoteCallReceiver {
        std::vector<std::string> heard;
        void OnRemoteCall(const realtime::RemoteCall& call) override { heard.push_back(call.Name); }
        // Streams are written into the same list as the calls, so that their place between the two
        // calls can be compared.
        void OnStreamUpdate(const realtime::StreamUpdate&) override { heard.push_back("stream"); }
    } probe;
    Start(2);
    CreateLobbyRoom(4);
    Join(1);
    int32_t view = 0;
    run->Run(0, [&](engine::World&) {
        view = Room(0).AllocateViewId();
        // The rate is raised because the stream value has to go out in the single frame that lies
        // between the first call and the last.
        Room(0).SetStreamRate(60);
    });
    run->Run(1, [&](engine::World& world) {
        // The receiver is registered before the pause, so an empty list later means that the
        // messages were held and not that nobody was listening.
        Room(1).RegisterView(view, &probe);
        // Client 1 loads by a direct call, without the countdown or the master's call, so the
        // frames are counted from a known moment.
        TXNetworking::MainMenu::NetworkSceneHandler::Instance()->LoadSelectedScene();
        EXPECT_FALSE(Room(1).IsMessageQueueRunning()) << "held from the call itself";
        EXPECT_NE(world.Scenes().ActiveSceneName(), "Harbor");
    });
    run->Run(0, [&](engine::World&) {
        Room(0).SendCall(view, "First", realtime::RpcTarget::Others, {});
        Room(0).WriteStream(view, {int32_t{7}});
    });
    // The first of three frames stepped singly. "Last" is sent after it, the scene must still be
    // the old one after the second, and the third brings the map.
    run->StepFrames(1);
    run->Run(0, [&](engine::World&) { Room(0).SendCall(view, "Last", realtime::RpcTarget::Others, {}); });
    run->StepFrames(1);
    run->Run(1, [&](engine::World& world) {
        EXPECT_NE(world.Scenes().ActiveSceneName(), "Harbor") << "not before the third end of frame";
        EXPECT_TRUE(probe.heard.empty());
    });
    run->StepFrames(1);
    run->Run(1, [&](engine::World& world) { EXPECT_EQ(world.Scenes().ActiveSceneName(), "Harbor"); });
    // The match scene's bridge resumes the messages, which come in the order they were sent.
    ASSERT_TRUE(run->StepUntil([&] { return probe.heard.size() >= 3; }, 60));
    run->Run(1, [&](engine::World&) {
        EXPECT_TRUE(Room(1).IsMessageQueueRunning());
        EXPECT_EQ(probe.heard, (std::vector<std::string>{"First", "stream", "Last"}));
        // The receiver is a local of this test while the room client lives on until TearDown, so
        // the view has to be given up before the test returns.
        Room(1).UnregisterView(view);
    });
}

TEST_F(Lobby, TheMatchSceneIsPreparedForItsModeAndTheHandlerGoes) {
    struct Case {
        GameModeTypes mode;
        bool sitesActive;
        bool tutorial;
    };
    // TDM expects no bomb sites but a minimap, DEFUSE both, and TUTORIAL the sites without a
    // minimap, so the two settings are shown to be independent.
    for (const Case& c : {Case{GameModeTypes::TDM, false, false}, Case{GameModeTypes::DEFUSE, true, false},
                          Case{GameModeTypes::TUTORIAL, true, true}}) {
        // Each mode gets new worlds and a new server, so nothing from the last match can satisfy
        // the checks. In the first round there is nothing to stop.
        Stop();
        Start(2);
        // Set to true in advance, since the check below for false would otherwise pass even if the
        // match scene left the value alone.
        run->RunAll([](int, engine::World&) { Settings<TimerHandlerSettings>::Instance().IsShown = true; });
        CreateLobbyRoom(2, c.mode);
        Join(1);
        ASSERT_TRUE(run->StepUntilAll([](int, engine::World& w) { return w.Scenes().ActiveSceneName() == "Harbor"; }, 900));
        // One frame more after the scene is active, so that its own start-up has run before it is
        // inspected.
        run->StepFrames(1);
        for (int i = 0; i < 2; ++i) {
            run->Run(i, [&](engine::World& world) {
                const engine::Transform* welcome = RoomController::Instance()->WelcomeCameraTransform.Get();
                ASSERT_NE(welcome, nullptr) << i;
                EXPECT_EQ(welcome->GetGameObject()->Name(), "WelcomeCamera");
                EXPECT_FALSE(Settings<TimerHandlerSettings>::Instance().IsShown) << "a new match may offer again";
                EXPECT_EQ(RoomController::Instance()->IsTutorialRoom, c.tutorial);
                EXPECT_EQ(MinimapManager::Instance()->Enabled(), !c.tutorial) << "the tutorial has no minimap";
                // Otherwise the minimap shows the selected map.
                const auto& map = Settings<GameModeSettings>::Instance().SelectedMapSettings;
                EXPECT_EQ(MinimapManager::Instance()->CurrentMapSettings, c.tutorial ? nullptr : map);
                // The selected map may be null. The comparison above then still holds the minimap
                // to it, but there is no sprite to compare.
                if (!c.tutorial && map) {
                    EXPECT_EQ(MinimapManager::Instance()->MapImageContainer->SpriteName(), map->MinimapSprite);
                }
                for (const char* tag : {"A", "B"}) {
                    const auto sites = world.FindGameObjectsWithTag(tag);
                    // For each tag the search must find something exactly when the mode uses the
                    // sites, so a site left over in TDM fails as surely as one missing in DEFUSE.
                    EXPECT_EQ(!sites.empty(), c.sitesActive) << ToString(c.mode) << " " << tag;
                }
                EXPECT_EQ(TXNetworking::MainMenu::NetworkSceneHandler::TryInstance(), nullptr) << "it removed itself";
                // The loading screen came with the map and shows its name.
                ASSERT_NE(RoomLoadingCanvas::TryInstance(), nullptr);
                EXPECT_FALSE(RoomLoadingCanvas::TryInstance()->_mapNameText->GetText().empty());
            });
        }
    }
}

// The failure is sent straight onto the bus, without a room request, so this covers the path from
// the message to the popup. The popup is filled within Send and can be read at once.
TEST_F(Lobby, AFailedRoomCreationShowsTheConnectionProblemWithItsCode) {
    Start(1);
    run->Run(0, [&](engine::World&) {
        EventManager::Send(EventMainMenuOnRealtimeCreateRoomFailed::Create(32766));
        InfoBoxPopup* box = InfoBoxPopup::Instance();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsActive());
        EXPECT_NE(box->_descriptionText->GetText().find(" Code : 32766"), std::string::npos);
    });
}

}  // namespace
