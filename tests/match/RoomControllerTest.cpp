/*
 * Drives RoomController inside a built match scene and reads the outcome from the screen, the
 * active scene, the preferences and the room client. Each test starts with RoomScene::OpenMatch,
 * which selects a mode, puts a client in a room and loads the scene; the scene's builder then
 * fills in Screen and Room. Where a reaction depends on the game state, the test sets it after
 * opening the match and before the trigger. Frames or seconds are then stepped so that timers and
 * scene loads can run. Several tests open a new match per case in the same world, so Screen and
 * Room refer to the latest one.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/ReachabilityStatus.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventNetworkStatusChange.h"
#include "core/events/EventPingDisconnectRequest.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "hud/RoomUI.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/Text.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MatchWorld.h"

namespace {

// Scene indices follow the order of the AddScene calls in SetUpWorld, counted from 0: Init 0,
// Loading 1, MainMenu 2, Match 3. Inserting a scene before these shifts both constants.
constexpr int32_t kMainMenu = 2;
constexpr int32_t kMatch = 3;

// A world with the scene list up to a match scene, which MatchScene builds on the authored
// catalogue without the backend bridge's join or the team panel. The client is the master of a
// room: an offline one, or one on a room server when `online`.
class RoomScene : public torvex::test::MatchWorld {
protected:
    void SetUpWorld() override {
        torvex::test::MatchWorld::SetUpWorld();
        engine::SceneManager& scenes = World().Scenes();
        scenes.AddScene("Init", [](engine::World&) {});
        scenes.AddScene("Loading", [](engine::World&) {});
        scenes.AddScene("MainMenu", [](engine::World&) {});
        // Runs on every load of the match scene, so Screen and Room are replaced each time. A
        // pointer copied from them before another OpenMatch belongs to the previous scene.
        scenes.AddScene("Match", [this](engine::World&) {
            const MatchSceneObjects scene = BuildMatch();
            torvex::test::HoldBackendBridge(scene);
            torvex::test::RemoveTeamPanel(scene);
            Screen = scene.Screen;
            Room = scene.Room;
        });
    }
    // The current client is a plain pointer and owns nothing, so it is cleared before WorldEnded
    // frees the client. Between the two hooks the client object still exists for whatever holds
    // it.
    void TearDownWorld() override { realtime::IRoomClient::SetCurrent(nullptr); }
    void WorldEnded() override { m_client.reset(); }

    // Selects the mode and shield time in the shared catalogue before the scene loads, then brings
    // a new client into a room. The catalogue is written on every call, so a shield time from an
    // earlier match does not carry over to the same mode.
    void OpenMatch(GameModeTypes type, bool online = false, int32_t shieldSeconds = 3) {
        GameModeSettings& catalogue = Settings<GameModeSettings>::Instance();
        catalogue.SetSelectedGameModeType(type);
        catalogue.GetGameMode(type)->_damageManager->IlvulTime = shieldSeconds;
        // A fresh client each time; the world never holds a removed one.
        auto client = std::make_unique<realtime::InProcessRoomClient>(
            std::make_shared<realtime::RoomServer>(), [] { return engine::World::Get().GetTime().timeExact; });
        // The new client becomes current before the move below destroys the old one, so the
        // current pointer never refers to a freed client.
        realtime::IRoomClient::SetCurrent(client.get());
        m_client = std::move(client);
        m_client->SetOfflineMode(!online);
        m_client->Connect("test");
        // Only the online client is waited for here: it must reach the lobby before it can create
        // a room. The offline one goes straight on to CreateRoom.
        if (online) {
            ASSERT_TRUE(StepUntil([&] { return m_client->InLobby(); }));
        }
        m_client->CreateRoom("", {}, {});
        ASSERT_TRUE(StepUntil([&] { return m_client->InRoom(); }));
        World().Scenes().LoadScene(kMatch);
        // Loading takes effect while frames are stepped, so Screen and Room are ready only after
        // this.
        StepFrames(3);
        ASSERT_EQ(World().Scenes().ActiveSceneIndex(), kMatch);
    }

    realtime::InProcessRoomClient& Client() { return *m_client; }

    RoomUI* Screen = nullptr;
    RoomController* Room = nullptr;

private:
    std::unique_ptr<realtime::InProcessRoomClient> m_client;
};

}  // namespace

WORLD_TEST_F(RoomScene, JoiningATeamTellsEveryListenerAndKeepsTheTeam) {
    OpenMatch(GameModeTypes::TDM);
    EXPECT_EQ(Room->ourTeam, 1) << "Blue before any join";
    EXPECT_EQ(Room->currentRespawnTime, -1);
    EXPECT_EQ(Screen->HPText->GetText(), "100");
    // Subscribed after the match is open, so the list holds just what JoinedTeam sends. The exact
    // comparison below therefore also proves that the event goes out once.
    torvex::test::BusRecorder<EventPlayerJoinTeam, std::pair<int32_t, PlayerTeam>> teams(
        [](const EventPlayerJoinTeam& m) { return std::pair{m.PlayerJoinTeamData().PlayerID(), m.PlayerJoinTeamData().TargetTeam()}; });
    Room->JoinedTeam(2);
    EXPECT_EQ(teams.Seen(), (std::vector{std::pair{GameNetworkManager::Instance().LocalPlayerID(), PlayerTeam::RedTeam}}));
    EXPECT_EQ(Room->ourTeam, 2);
    EXPECT_EQ(GameNetworkManager::Instance().LocalPlayerTeam(), 2);
}

WORLD_TEST_F(RoomScene, EachPhaseShowsItsControls) {
    OpenMatch(GameModeTypes::TDM);
    using B = RoomUI;
    struct Case {
        const char* name;
        bool tutorialRoom;
        GameStates state;
        std::map<int32_t, bool> expected;  // buttons not listed stay untouched
    };
    // The tutorial case uses the Playing state yet hides the fire button, which the plain playing
    // case shows, so the room flag outranks the state. Freeze lists no fire, jump, crouch or
    // stick, which means ActivateHUD must leave those four as they were.
    const Case cases[] = {
        {"tutorial room", true, GameStates::Playing,
         {{B::kFireButton, false}, {B::kJumpButton, false}, {B::kCrouchButton, false}, {B::kSwitchWeaponButton, false},
          {B::kLookPad, false}, {B::kMinimap, false}}},
        {"freeze", false, GameStates::Freeze,
         {{B::kSwitchWeaponButton, true}, {B::kLookPad, true}, {B::kMinimap, true}, {B::kPlantButton, false},
          {B::kDefuseButton, false}, {B::kCameraButton, false}}},
        {"playing", false, GameStates::Playing,
         {{B::kSwitchWeaponButton, true}, {B::kLookPad, true}, {B::kMinimap, true}, {B::kFireButton, true},
          {B::kJumpButton, true}, {B::kCrouchButton, true}, {B::kMoveStick, true}, {B::kPlantButton, false},
          {B::kDefuseButton, false}, {B::kCameraButton, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomUI* screen = Screen;
        // Every listed control starts the other way; the others keep what they show.
        for (const auto& [button, shown] : c.expected) screen->ActivateButtons(button, !shown, false);
        std::map<int32_t, std::optional<bool>> before;
        // Read after the listed controls were flipped and before ActivateHUD, so it is the
        // baseline for the unlisted ones. The value is optional because a button may have no state
        // to report, and that must stay unchanged too.
        for (int32_t button = 0; button <= 13; ++button) before[button] = screen->IsButtonActive(button);
        Room->IsTutorialRoom = c.tutorialRoom;
        GameSettings::CurrentGameState() = c.state;
        Room->ActivateHUD();
        for (int32_t button = 0; button <= 13; ++button) {
            const auto it = c.expected.find(button);
            EXPECT_EQ(screen->IsButtonActive(button), it == c.expected.end() ? before[button] : std::optional(it->second))
                << "button " << button;
        }
    }
}

WORLD_TEST_F(RoomScene, ASpawnSetsTheHUDUpAndCountsTheShieldDown) {
    for (const bool tutorialRoom : {false, true}) {
        SCOPED_TRACE(tutorialRoom ? "tutorial room" : "match");
        OpenMatch(GameModeTypes::TDM);
        Room->IsTutorialRoom = tutorialRoom;
        // Leaves the HUD as it might look before a respawn, with a countdown showing and low
        // health in red. Without this, the checks for 100, white and a hidden countdown could pass
        // on a fresh screen.
        Screen->UpdateText_RespawnTime(4);
        Screen->UpdateText_HP("12", RoomUI::kRed);
        Room->RoomSpawnOperations();
        EXPECT_EQ(Screen->HPText->GetText(), "100");
        EXPECT_EQ(Screen->HPColor(), RoomUI::kWhite);
        EXPECT_FALSE(Screen->RespawnTimeShown());
        EXPECT_TRUE(Screen->RoundTimeShown());
        EXPECT_FALSE(Screen->isControllersDisabled);
        EXPECT_EQ(Screen->HealthPanelShown(), !tutorialRoom);
        EXPECT_FALSE(Screen->CashPanelShown()) << "team deathmatch buys nothing with money";
        EXPECT_EQ(Screen->IsButtonActive(RoomUI::kBuyMenuButton), !tutorialRoom) << "authored hidden";

        // Starts with the text right after the spawn and adds an entry only when it changes. Three
        // seconds of shield must give 3, 2, 1 and then empty, which checks the order as well as
        // the values. In the tutorial room the text never changes, so the list keeps its single
        // empty entry.
        std::vector<std::string> shown{Screen->ShieldTimerText()};
        for (int i = 0; i < 4 * 60; ++i) {
            // One frame at a time, so that no short-lived text is stepped over.
            StepFrames(1);
            if (Screen->ShieldTimerText() != shown.back()) shown.push_back(Screen->ShieldTimerText());
        }
        const std::vector<std::string> expected =
            tutorialRoom ? std::vector<std::string>{""} : std::vector<std::string>{"3", "2", "1", ""};
        EXPECT_EQ(shown, expected);
        EXPECT_FALSE(Screen->ShieldAreaShown());
        EXPECT_FALSE(Room->IsShieldRunning());
    }
}

WORLD_TEST_F(RoomScene, TheBuyButtonHidesAfterItsTimeUnlessShownMeanwhile) {
    OpenMatch(GameModeTypes::TDM);
    Screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
    Screen->ChangeBuyPanelActivation(true);
    Room->HideBuyButton(2.0f);
    // The delay is 2 seconds: at 1.5 the button is still there, at 2.5 it is gone and the open buy
    // panel has closed with it.
    StepSeconds(1.5f);
    EXPECT_EQ(Screen->IsButtonActive(RoomUI::kBuyMenuButton), true);
    StepSeconds(1.0f);
    EXPECT_EQ(Screen->IsButtonActive(RoomUI::kBuyMenuButton), false);
    EXPECT_FALSE(Screen->BuyPanelShown());

    Room->HideBuyButton(2.0f);
    StepSeconds(1.0f);
    // Showing the button 1 second into the wait cancels the hide. At 3 seconds, past the delay, it
    // is still visible and no hide is pending.
    Screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
    StepSeconds(2.0f);
    EXPECT_EQ(Screen->IsButtonActive(RoomUI::kBuyMenuButton), true);
    EXPECT_FALSE(Room->IsBuyButtonHidePending());
}

WORLD_TEST_F(RoomScene, LeavingTheRoomReturnsToTheMenuUnlessTheMatchHasEnded) {
    for (const auto& [state, leaves] : {std::pair{GameStates::GameEnd, false}, std::pair{GameStates::Playing, true}}) {
        SCOPED_TRACE(ToString(state));
        // Preferences outlive a match, so the key is removed first; otherwise a value left from
        // before would fail the GameEnd case, which expects none.
        engine::Prefs::DeleteKey("SkipAI");
        OpenMatch(GameModeTypes::TDM);
        // Must be set before LeaveRoom, because the left-room callback decides by it whether to
        // load the menu.
        GameSettings::CurrentGameState() = state;
        Client().LeaveRoom();  // the session's left-room callback runs the job
        StepFrames(3);
        EXPECT_EQ(World().Scenes().ActiveSceneIndex(), leaves ? kMainMenu : kMatch);
        EXPECT_EQ(engine::Prefs::HasKey("SkipAI"), leaves) << "an early leave skips the onboarding bot matches";
    }
}

WORLD_TEST_F(RoomScene, APauseDisconnectsAnOnlineMasterAndEndsABotMatchButNotTheTraining) {
    struct Case {
        GameModeTypes type;
        bool online;
        bool backToMenu;
    };
    for (const Case& c : {Case{GameModeTypes::TDM, true, true}, Case{GameModeTypes::AI, false, true},
                          Case{GameModeTypes::TUTORIAL, false, false}}) {
        SCOPED_TRACE(ToString(c.type));
        OpenMatch(c.type, c.online);
        GameSettings::CurrentGameState() = GameStates::Playing;
        // The online master loses its connection and ends in the menu. The bot match has no server
        // to leave but goes to the menu as well, while the tutorial stays in its scene.
        World().SetApplicationPaused(true);
        StepFrames(3);
        if (c.online) {
            EXPECT_FALSE(Client().IsConnected());
        }
        EXPECT_EQ(World().Scenes().ActiveSceneIndex(), c.backToMenu ? kMainMenu : kMatch);
    }
    // A resume repeats the pause's reaction.
    OpenMatch(GameModeTypes::AI);
    // No pause came first in this match, so the return to the menu is caused by the resume
    // notification itself.
    World().SetApplicationPaused(false);
    StepFrames(3);
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), kMainMenu);
}

WORLD_TEST_F(RoomScene, AHighPingLeavesAfterItsDelayAndALostConnectionEndsOnlyABotMatch) {
    OpenMatch(GameModeTypes::TDM);
    GameSettings::CurrentGameState() = GameStates::Playing;
    // The request carries a 2 second delay. At 1.5 seconds neither the leave nor the disconnect
    // reason may have happened; at 2.5 both have.
    EventManager::Send(EventPingDisconnectRequest::Create(2.0f));
    StepSeconds(1.5f);
    EXPECT_EQ(Screen->LeaveRoomCount(), 0);
    EXPECT_NE(GameSettings::CurrentDisconnectReason(), DisconnectReason::Ping);
    StepSeconds(1.0f);  // the match screen leaves the room, whose callback ends the scene
    EXPECT_EQ(GameSettings::CurrentDisconnectReason(), DisconnectReason::Ping);
    EXPECT_FALSE(Client().InRoom());
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), kMainMenu);

    for (const auto& [type, leaves] : {std::pair{GameModeTypes::TDM, false}, std::pair{GameModeTypes::AI, true}}) {
        SCOPED_TRACE(ToString(type));
        OpenMatch(type);
        GameSettings::CurrentGameState() = GameStates::Playing;
        // A verified connection is sent first and must leave both modes in the match, which shows
        // that the status value matters and not merely the arrival of an event.
        EventManager::Send(EventNetworkStatusChange::Create(ReachabilityStatus::NetVerified));
        StepFrames(3);
        EXPECT_EQ(World().Scenes().ActiveSceneIndex(), kMatch);
        // Pending verification already counts as no internet.
        EventManager::Send(EventNetworkStatusChange::Create(ReachabilityStatus::PendingVerification));
        StepFrames(3);
        // Only the bot match returns to the menu; team deathmatch stays in its scene through the
        // same status change.
        EXPECT_EQ(World().Scenes().ActiveSceneIndex(), leaves ? kMainMenu : kMatch);
    }
}
