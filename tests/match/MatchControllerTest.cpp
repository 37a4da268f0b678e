/*
 * Drives the match controller frame by frame in an offline room and checks what it shows,
 * announces and writes to the room. A test usually opens a match with OpenMatch, which picks the
 * mode, builds the scene and fills the fixture's pointers, then calls Join and steps time.
 * OpenMatch has to come before Join, because Join goes through the session pointer that OpenMatch
 * sets. Results are read from three sides: state messages on the event bus, the clock on the
 * screen, and the room's properties and options.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "hud/RoomUI.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "services/SoundManager.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MatchWorld.h"

namespace {

using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;
using torvex::test::BusRecorder;

// One client in an offline room of its own (it is the master) with the match scene on the
// authored mode catalogue, with network time following game time. The test plays the backend
// bridge's part (the join) and nobody joins a team.
class SoloMatch : public torvex::test::MatchWorld {
protected:
    // Seconds the lobby settings make the master wait before it starts the match. The round test
    // steps to just short of this value and then past it, so its step lengths are derived from
    // this constant.
    static constexpr float kDelayAfterMapOpened = 2.0f;

    // The base world is set up first, and the lobby settings are replaced before a room or match
    // exists, so the shortened delay is in place when the controller starts. The client is then
    // made current and switched offline before it connects and creates the room.
    void SetUpWorld() override {
        torvex::test::MatchWorld::SetUpWorld();
        auto lobby = std::make_shared<NetworkLobbySettings>();
        lobby->Data.SetDelayAfterMapOpened(kDelayAfterMapOpened);
        torvex::test::ReplaceSettings(lobby);

        // The clock is a callback that looks the world up on each call, so it holds no reference
        // to a particular world. Time moves only as the test steps frames, which makes the
        // expected clock texts repeatable.
        m_client = std::make_unique<realtime::InProcessRoomClient>(
            std::make_shared<realtime::RoomServer>(), [] { return engine::World::Get().GetTime().timeExact; });
        realtime::IRoomClient::SetCurrent(m_client.get());
        m_client->SetOfflineMode(true);
        m_client->Connect("test");
        m_client->CreateRoom("", {}, {});
        StepFrames(1);
    }
    // The current-client pointer is a plain pointer into m_client, so it is cleared here, while
    // the client itself is released in a separate hook. Destroying the client while it is still
    // current would leave that pointer dangling.
    void TearDownWorld() override { realtime::IRoomClient::SetCurrent(nullptr); }
    void WorldEnded() override { m_client.reset(); }

    realtime::InProcessRoomClient& Room() { return *m_client; }

    // The match scene, playing the catalogue's mode of the type as `tune` changes it; the sound
    // manager is the loading scene's.
    InGameController& OpenMatch(GameModeTypes type, const std::function<void(GameModeBase&)>& tune = {}) {
        Settings<GameModeSettings>::Instance().SetSelectedGameModeType(type);
        Sound = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        // Tuning works on a clone, because the settings object is shared and a changed duration
        // would otherwise stay in the catalogue entry. The clone becomes the scene's authored
        // asset.
        std::shared_ptr<GameModeBase> asset = Settings<GameModeSettings>::Instance().GetGameMode(type)->Clone();
        if (tune) tune(*asset);
        const MatchSceneObjects scene = BuildMatch({.Mode = asset});
        torvex::test::HoldBackendBridge(scene);
        torvex::test::RemoveTeamPanel(scene);
        Session = scene.Session;
        Screen = scene.Screen;
        Controller = scene.Controller;
        return *Controller;
    }

    // What the backend bridge does for the master once the match scene runs: the session
    // announces the local player's join.
    void Join() { Session->PlayerJoinedRoom(); }

    // Reads a synced room value as exactly T. A value stored under another type records a test
    // failure and yields T{}, so the caller's comparison still runs; an int32_t is not converted
    // to a double or a bool.
    template <class T>
    T RoomValue(const std::string& key) {
        const realtime::Value value = GameNetworkManager::Instance().GetSyncValue(key);
        const T* typed = std::get_if<T>(&value);
        EXPECT_NE(typed, nullptr) << key << " has another type";
        return typed ? *typed : T{};
    }

    // Steps the seconds, noting every new round-time text with its colour and whether the room
    // was open when it appeared.
    struct Tick {
        std::string text;
        bool red;
        bool open;
        // Lets whole tick lists be compared with one EXPECT_EQ, so text, colour and room state
        // must all match at each step.
        bool operator==(const Tick&) const = default;
    };
    // Samples the screen once per frame and keeps only changes. The text already showing at the
    // call is the starting point and is not recorded: a clock standing at 0:12 gives 0:11 as its
    // first tick.
    std::vector<Tick> StepWatchingTheClock(float seconds) {
        std::vector<Tick> ticks;
        std::string last = Screen->RoundTimeText();
        for (float t = 0.0f; t < seconds; t += torvex::test::kFrame) {
            StepFrames(1);
            if (Screen->RoundTimeText() == last) continue;
            last = Screen->RoundTimeText();
            ticks.push_back({last, Screen->RoundTimeColor() == RoomUI::kRed, Room().Options().IsOpen});
        }
        return ticks;
    }

    GameNetworkManager* Session = nullptr;
    InGameController* Controller = nullptr;
    RoomUI* Screen = nullptr;
    SoundManager* Sound = nullptr;

private:
    std::unique_ptr<realtime::InProcessRoomClient> m_client;
};

// Builds a tune function for OpenMatch. The values are captured by copy, since the function runs
// after this call has returned. The mode starts at RoundStart, and freezeSeconds left at 0 means
// play follows without a Freeze state.
std::function<void(GameModeBase&)> Timed(float roundSeconds, float closeAt, int32_t freezeSeconds = 0) {
    return [=](GameModeBase& mode) {
        mode._roundDuration = roundSeconds;
        mode._roundCloseOption = closeAt;
        mode._freezeTime = freezeSeconds;
        mode._gameStartState = GameStates::RoundStart;
    };
}

}  // namespace

WORLD_TEST_F(SoloMatch, EveryModeTypePlaysItsAuthoredAsset) {
    InGameController& controller = OpenMatch(GameModeTypes::TDM);
    const std::shared_ptr<GameModeBase> played = controller.BasicGameMode;
    // Each slot gets its own clone, because the cases below compare pointers. If slots shared one
    // object, a wrong choice of slot would pass unnoticed.
    controller.FFAGameMode = played->Clone();
    controller.DefuseGameMode = played->Clone();
    controller.AIGameMode = played->Clone();
    controller.TutorialGameMode = played->Clone();
    using T = GameModeTypes;
    // The last three types have no slot of their own in this table and fall back to the basic
    // mode's asset.
    const std::vector<std::pair<T, std::shared_ptr<GameModeBase>>> cases = {
        {T::TDM, controller.BasicGameMode},      {T::FFA, controller.FFAGameMode},
        {T::DEFUSE, controller.DefuseGameMode},  {T::AI, controller.AIGameMode},
        {T::TUTORIAL, controller.TutorialGameMode}, {T::NULL_, controller.BasicGameMode},
        {T::Tournament, controller.BasicGameMode}, {T::LAN, controller.BasicGameMode}};
    for (const auto& [type, asset] : cases) EXPECT_EQ(controller.AssetFor(type), asset) << ToString(type);

    // Without an authored asset the catalogue's is played.
    controller.FFAGameMode.reset();
    EXPECT_EQ(controller.AssetFor(T::FFA), Settings<GameModeSettings>::Instance().GetGameMode(T::FFA));
}

WORLD_TEST_F(SoloMatch, TheMatchCopyIsMadeAtSceneStartAndLeavesTheAssetAlone) {
    GameSettings::CurrentGameState() = GameStates::GameEnd;  // left over from an earlier match
    InGameController& controller = OpenMatch(GameModeTypes::TDM, Timed(12.0f, 5.0f));
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::NewRoom);
    ASSERT_NE(controller.CurrentGameMode(), nullptr);
    // The played mode must be another object than the asset, and so must its damage manager. A
    // copy that shared the damage manager would let changes made during a match reach the asset.
    EXPECT_NE(controller.CurrentGameMode(), controller.BasicGameMode.get());
    EXPECT_EQ(controller.CurrentGameMode()->RoundDuration(), 12.0f);
    EXPECT_NE(controller.CurrentGameMode()->DamageManager(), controller.BasicGameMode->DamageManager());
    EXPECT_FALSE(controller.Initted());
}

WORLD_TEST_F(SoloMatch, ElapsedNetworkTimeCountsInWholeSecondsWithHalvesToEven) {
    struct Case {
        double now, reference;
        int32_t whole;
    };
    // Exact halves show the rounding rule: 2.5 gives 2 and 3.5 gives 4, while 2.49 and 2.51 go to
    // the nearest whole, 2 and 3. A reference one second ahead gives -1, so the result is not held
    // at zero. The last row repeats the 2.5 case at a much larger clock value.
    for (const Case& c : {Case{102.5, 100.0, 2}, Case{103.5, 100.0, 4}, Case{100.5, 100.0, 0}, Case{101.5, 100.0, 2},
                          Case{102.49, 100.0, 2}, Case{102.51, 100.0, 3}, Case{100.0, 100.0, 0}, Case{99.0, 100.0, -1},
                          Case{86402.5, 86400.0, 2}}) {
        EXPECT_EQ(InGameController::ElapsedWholeSeconds(c.now, c.reference), c.whole) << c.now << " - " << c.reference;
    }
}

WORLD_TEST_F(SoloMatch, TheMasterOpensTheMatchAndPlaysItsRoundToTheEnd) {
    // The recorder is created before the match opens, so no state message from the scene's start
    // can be missed.
    BusRecorder<EventGameStateChange, GameStates> states([](const EventGameStateChange& m) { return m.GameStateNew(); });
    InGameController& controller = OpenMatch(GameModeTypes::TDM, Timed(12.0f, 5.0f));
    StepSeconds(1.0f);
    EXPECT_TRUE(states.Seen().empty()) << "nothing starts before the local player has joined";

    Join();
    EXPECT_TRUE(controller.Initted());
    // Stops 0.2 s before the delay is over, at 1.8 s after the join. The next half second reaches
    // 2.3 s, beyond the 2 s delay but still within the first second of play.
    StepSeconds(kDelayAfterMapOpened - 0.2f);
    EXPECT_TRUE(states.Seen().empty()) << "the master waits until the map has been open a while";
    StepSeconds(0.5f);
    EXPECT_EQ(states.Seen(), (std::vector{GameStates::RoundStart, GameStates::Playing}));
    EXPECT_TRUE(Screen->TeamSelectionPanelShown());
    ASSERT_TRUE(Room().RoomProperties().contains(Keys::GameEndRewardsGranted)) << "the master marks the grant as not made";
    EXPECT_EQ(RoomValue<bool>(Keys::GameEndRewardsGranted), false);
    EXPECT_EQ(RoomValue<int32_t>(Keys::State), static_cast<int32_t>(GameStates::Playing));
    // The controller's reference time must be the very double stored in the room, since elapsed
    // time is counted from it.
    EXPECT_EQ(controller.ReferenceTime(), RoomValue<double>(Keys::ReferenceTime));
    EXPECT_GT(controller.ReferenceTime(), 0.0);

    // The clock counts down once a second: white down to 10 s left, red below; the room closes
    // to joiners from the close value on; at 0 the round ends and the one-round match with it.
    const std::vector<Tick> ticks = StepWatchingTheClock(14.0f);
    const std::vector<Tick> expected = {
        {"0:11", false, true}, {"0:10", false, true}, {"0:09", true, true}, {"0:08", true, true},
        {"0:07", true, true},  {"0:06", true, true},  {"0:05", true, false}, {"0:04", true, false},
        {"0:03", true, false}, {"0:02", true, false}, {"0:01", true, false}, {"0:00", true, false}};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(states.Seen(), (std::vector{GameStates::RoundStart, GameStates::Playing, GameStates::RoundEnd,
                                          GameStates::GameEnd}));
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::GameEnd);
    EXPECT_FALSE(Room().Options().IsOpen);
    EXPECT_FALSE(Room().Options().IsVisible);
    // With the round over, neither a pending request nor a running timer may remain, or the
    // controller could still act on a finished match.
    EXPECT_FALSE(controller.HasPendingRequest());
    EXPECT_FALSE(controller.IsRoundTimerRunning());
}

WORLD_TEST_F(SoloMatch, TheFreezeCountdownBeepsInRedThenPlayStarts) {
    BusRecorder<EventGameStateChange, GameStates> states([](const EventGameStateChange& m) { return m.GameStateNew(); });
    OpenMatch(GameModeTypes::TDM, Timed(30.0f, 0.0f, 3));
    Join();
    // Waits for the state instead of a fixed time, giving up after 600 frames, so the watch below
    // starts as the freeze begins.
    ASSERT_TRUE(StepUntil([&] { return GameSettings::CurrentGameState() == GameStates::Freeze; }, 600));
    const std::vector<Tick> ticks = StepWatchingTheClock(3.5f);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], (Tick{"0:02", true, true}));
    EXPECT_EQ(ticks[1], (Tick{"0:01", true, true}));
    // Three beeps but only two freeze ticks are checked: the beep for 3 belongs to the text that
    // was already up when watching began.
    EXPECT_EQ(Sound->InGameSource()->CountPlays(SoundManager::kFreezeBipClip), 3) << "one beep a second: 3, 2, 1";
    EXPECT_EQ(states.Seen(), (std::vector{GameStates::RoundStart, GameStates::Freeze, GameStates::Playing}));
    // The 3.5 s watch covers the 3 s freeze and about half a second of play, too short for the
    // round clock to leave 0:30.
    EXPECT_EQ(Screen->RoundTimeText(), "0:30");
    EXPECT_EQ(Screen->RoundTimeColor(), RoomUI::kWhite);
}

WORLD_TEST_F(SoloMatch, TheRoundClockClosesTheRoomExceptInTheBombModeAndStopsOnRequest) {
    bool first = true;
    for (const auto& [type, closes] : {std::pair{GameModeTypes::TDM, true}, std::pair{GameModeTypes::DEFUSE, false}}) {
        if (!first) RestartWorld();  // a fresh scene for each mode
        first = false;
        // Opened explicitly, so that a closed room afterwards can only be the clock's doing.
        Room().SetRoomOpenAndVisible(true, true);
        // A close value at or above the round's length closes the room at the first tick.
        InGameController& controller = OpenMatch(type, Timed(6.0f, 6.0f));
        // Nobody joins here; the test starts the clock itself. The reference time is set to the
        // present first, so that two seconds later 6 - 2 = 4 remain.
        controller.SetReferenceTime(GameNetworkManager::Instance().Time());
        controller.StartRoundEndTimer(6.0f);
        EXPECT_EQ(Room().Options().IsOpen, !closes) << ToString(type);
        EXPECT_EQ(Screen->RoundTimeText(), "0:06");
        StepSeconds(2.0f);
        EXPECT_EQ(controller.CurrentRoundTime(), 4.0f);

        controller.StopRoundTimer(true);
        EXPECT_EQ(Screen->RoundTimeText(), "∞");
        EXPECT_EQ(Screen->RoundTimeColor(), RoomUI::kRed);
        // Together with the two seconds before the stop this makes eight, well past the six-second
        // round, so a clock still running underneath would have ended it.
        StepSeconds(6.0f);
        EXPECT_FALSE(controller.HasPendingRequest()) << "a stopped clock never ends the round";
        EXPECT_EQ(Screen->RoundTimeText(), "∞");
    }
}

WORLD_TEST_F(SoloMatch, ABotMatchStartsThePoolWithoutTheTeamCharacters) {
    bool first = true;
    for (const auto& [type, kept] : {std::pair{GameModeTypes::TDM, true}, std::pair{GameModeTypes::AI, false}}) {
        SCOPED_TRACE(ToString(type));
        if (!first) RestartWorld();
        first = false;
        InGameController& controller = OpenMatch(type);
        // The team characters the scene placed in the pool.
        std::vector<engine::Ref<engine::GameObject>> characters;
        // The references are taken before the controller's first frame, while the characters still
        // exist. A Ref tests false once its object is destroyed, which is how their removal is
        // seen below.
        for (int i = 0; i < controller._characterParent->ChildCount(); ++i)
            characters.emplace_back(controller._characterParent->GetChild(i)->GetGameObject());
        // Without characters the loop below would check nothing and the test would pass emptily.
        ASSERT_FALSE(characters.empty());
        StepFrames(1);
        for (const engine::Ref<engine::GameObject>& character : characters) EXPECT_EQ(static_cast<bool>(character), kept);
        EXPECT_EQ(controller._blueCharacters.empty(), !kept);
        EXPECT_EQ(controller._redCharacters.empty(), !kept);
    }
}
