// The self-play driver, placed as the app places it, playing the first client of a team deathmatch
// room through the match screen's controls: its bursts of fire, what it leaves alone while its
// player is dead, the click-through at the match's end and the early leave through the pause menu.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boot/SelfPlay.h"
#include "bots/AutoTesterThinker.h"
#include "bots/EnterExitRoomBehaviour.h"
#include "bots/FireBehaviour.h"
#include "bots/MovementBehaviour.h"
#include "core/GameSettings.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "hud/GameEndScoreboard.h"
#include "hud/RoomUI.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "menu/RewardPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/VirtualInput.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/BusRecorder.h"

namespace torvex::test {
namespace {

constexpr int kDriven = 0;  // the client the driver plays; the other one stands still
constexpr int32_t kDrivenPlayer = 1;

// The weapon switches the driver's client made, recorded from its own bus. (Its reloads are not
// told apart from the loadout's own attempts there; their countdown tells.)
struct Actions {
    BusRecorder<EventStartWeaponSwitch, int> switches{[](const EventStartWeaponSwitch&) { return 0; }};
};

template <class T>
T& BrainOf(AutoTesterThinker& thinker) {
    for (const auto& brain : thinker.AutoTesterBrains) {
        if (auto* typed = dynamic_cast<T*>(brain.get())) return *typed;
    }
    throw std::logic_error(std::string("no brain ") + T::kTypeName);
}

// Two clients of one room; the first is driven by the authored brains, tuned by the test, which
// start at once. The early leave settles the quitter's Elo in the loading scene's local layer.
class DrivenRoom {
public:
    using Tune = std::function<void(EnterExitRoomBehaviour&, FireBehaviour&, MovementBehaviour&)>;

    DrivenRoom(TdmOptions options, const Tune& tune) : room(2, options) {
        Driven([&] {
            AutoTesterThinker& thinker = SelfPlay::PlaceDriver();
            m_thinker = &thinker;
            for (const auto& brain : thinker.AutoTesterBrains) brain->InitDelay = 0.0f;
            tune(BrainOf<EnterExitRoomBehaviour>(thinker), BrainOf<FireBehaviour>(thinker),
                 BrainOf<MovementBehaviour>(thinker));
            m_actions = std::make_unique<Actions>();
        });
    }
    void Open() { room.OpenInTurn(); }
    ~DrivenRoom() {
        Driven([&] { m_actions.reset(); });
    }

    // fn on the driven client's thread.
    template <class F>
    void Driven(F fn) {
        room.match.Run(kDriven, [&](engine::World&) { fn(); });
    }
    // As the main menu's load would have done before the match.
    void InitMenuBrains() {
        Driven([&] { m_thinker->InitBrains(DesiredInitState::OnMainMenu); });
    }
    bool DrivenAlive() {
        bool alive = false;
        Driven([&] {
            const PlayerStats* record = PlayerStatManager::Instance()->LocalPlayerStats();
            alive = record && !record->IsDead();
        });
        return alive;
    }
    template <class T>
    T Memory(const char* key) {
        T value{};
        Driven([&] { value = m_thinker->Remember<T>(key); });
        return value;
    }
    // The fire button is held, and the match screen read it so this frame.
    bool FireHeld() {
        bool held = false;
        Driven([&] { held = ui::VirtualInput::GetAxis("Fire1") == 1.0f; });
        return held;
    }
    bool ScreenFires() {
        bool fires = false;
        Driven([&] { fires = GameSettings::FireButton(); });
        return fires;
    }
    float Now() {
        float now = 0.0f;
        Driven([&] { now = engine::Time::time(); });
        return now;
    }
    Actions& Done() { return *m_actions; }

    TdmRoom room;

private:
    AutoTesterThinker* m_thinker = nullptr;
    std::unique_ptr<Actions> m_actions;
};

// Fire, reload and switch as soon and as often as the ranges allow; nobody walks or looks.
void Eager(EnterExitRoomBehaviour&, FireBehaviour& fire, MovementBehaviour& move) {
    fire.FireDuration = {0.2f, 0.2f};
    fire.WaitBetweenFire = {0.1f, 0.1f};
    fire.WaitBetweenSwitchWeapon = {0.2f, 0.3f};
    fire.WaitBetweenReload = {0.2f, 0.3f};
    for (MinMax* range : {&move.MovementXValue, &move.MovementYValue, &move.LookXValue, &move.LookYValue}) *range = {0.0f, 0.0f};
}

TEST(AutoTesterThinker, BurstsLastAFireDurationDrawAndTheNextWaitCountsFromTheBurstStart) {
    DrivenRoom driven({.roundDuration = 20.0f}, [](EnterExitRoomBehaviour&, FireBehaviour& fire, MovementBehaviour&) {
        fire.FireDuration = {0.5f, 0.5f};
        fire.WaitBetweenFire = {1.0f, 1.0f};
        fire.WaitBetweenSwitchWeapon = {100.0f, 100.0f};
        fire.WaitBetweenReload = {100.0f, 100.0f};
    });
    driven.Open();
    ASSERT_TRUE(driven.room.match.StepUntil([&] { return driven.DrivenAlive() && driven.Memory<bool>("FireBehaviourInitialized"); }, 900));
    const float init = driven.Now();
    std::vector<float> starts;
    std::vector<float> ends;
    bool held = driven.FireHeld();
    ASSERT_FALSE(held) << "the first burst waits a WaitBetweenFire draw";
    bool screenFired = false;
    for (int frame = 0; frame < 60 * 4 && driven.DrivenAlive(); ++frame) {
        driven.room.match.StepFrames(1);
        const bool now = driven.FireHeld();
        if (now != held) (now ? starts : ends).push_back(driven.Now());
        held = now;
        screenFired = screenFired || driven.ScreenFires();
    }
    ASSERT_GE(starts.size(), 2u);
    ASSERT_GE(ends.size(), 2u);
    const float tolerance = 2.5f * kFrame;
    EXPECT_NEAR(starts[0] - init, 1.0f, tolerance);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(ends[i] - starts[i], 0.5f, tolerance) << i;
    // The wait is drawn at the burst's start with the burst's duration added, so a WaitBetweenFire
    // draw lies between the end of one burst and the start of the next.
    EXPECT_NEAR(starts[1] - starts[0], 1.5f, tolerance);
    EXPECT_TRUE(screenFired) << "the match screen fires while the button is held";
}

TEST(AutoTesterThinker, ADeadPlayerNeitherFiresReloadsNorSwitchesUntilHeIsBack) {
    DrivenRoom driven({.roundDuration = 30.0f, .waitBeforeRespawn = 3}, Eager);
    driven.Open();
    ASSERT_TRUE(driven.room.match.StepUntil([&] { return driven.room.AliveEverywhere({1, 2}); }, 900));
    const auto countdowns = [&] {
        return std::vector<float>{driven.Memory<float>("WaitBetweenFire"), driven.Memory<float>("WaitBetweenReload"),
                                  driven.Memory<float>("WaitBetweenSwitchWeapon")};
    };
    // Holds the fire button at some frame of the next seconds.
    const auto firesWithin = [&](float seconds) {
        bool fired = false;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            driven.room.match.StepFrames(1);
            fired = fired || driven.FireHeld();
        }
        return fired;
    };
    EXPECT_TRUE(firesWithin(1.0f));
    EXPECT_FALSE(driven.Done().switches.Seen().empty());

    driven.room.Shoot(2, kDrivenPlayer);
    ASSERT_TRUE(driven.room.match.StepUntil([&] { return !driven.DrivenAlive(); }, 60));
    driven.room.match.StepFrames(1);
    driven.Done().switches.Clear();
    const std::vector<float> atDeath = countdowns();
    EXPECT_FALSE(firesWithin(2.0f)) << "the finger is off the fire button";
    EXPECT_FALSE(driven.ScreenFires());
    EXPECT_TRUE(driven.Done().switches.Seen().empty());
    EXPECT_EQ(countdowns(), atDeath) << "no reload, switch or burst comes due";

    ASSERT_TRUE(driven.room.match.StepUntil([&] { return driven.DrivenAlive(); }, 60 * 4));
    EXPECT_TRUE(firesWithin(1.5f));
    EXPECT_FALSE(driven.Done().switches.Seen().empty());
    EXPECT_NE(countdowns(), atDeath);
}

TEST(AutoTesterThinker, WithoutAnEarlyLeaveItPlaysToTheEndAndClicksBothEndScreensOnce) {
    DrivenRoom driven({.roundDuration = 6.0f}, [](EnterExitRoomBehaviour& exit, FireBehaviour& fire, MovementBehaviour& move) {
        Eager(exit, fire, move);
        exit.ChanceToLeaveRoomEarly = 0.0f;
        exit.WaitBeforeLeavingRoomEarly = {0.5f, 0.5f};
        exit.MatchScoreContinueDelay = 1.0f;
        exit.RewardsPanelContinueDelay = 1.0f;
    });
    driven.InitMenuBrains();
    driven.Open();
    // Each end screen's continue button, counted.
    int resultsClicks = 0;
    int rewardClicks = 0;
    driven.Driven([&] {
        GameEndScoreboard* results = GameEndScoreboard::Instance();
        engine::GameObject* resultsButton = results->_gameEndScoreboardParent->GetTransform()->Find("ContinueButton")->GetGameObject();
        resultsButton->GetComponent<ui::Button>()->AddClickListener([&] { ++resultsClicks; });
        engine::GameObject* panel = results->_rewardPanel->_rewardPanelParent.Get();
        ui::Button* reward = nullptr;
        for (ui::Button* button : panel->GetComponentsInChildren<ui::Button>(true)) {
            if (!reward && button->GetGameObject()->Name() == "ContinueButton") reward = button;
        }
        ASSERT_NE(reward, nullptr);
        reward->AddClickListener([&] { ++rewardClicks; });
    });
    EXPECT_FALSE(driven.Memory<bool>("LeaveRoomEarly"));
    bool fired = false;
    ASSERT_TRUE(driven.room.match.StepUntil([&] {
        fired = fired || driven.FireHeld();
        return driven.room.AllLast(GameStates::GameEnd);
    }, 60 * 15));
    EXPECT_TRUE(fired) << "it played";
    EXPECT_EQ(resultsClicks, 0) << "the results screen waits its delay";
    ASSERT_TRUE(driven.room.match.StepUntil([&] { return rewardClicks > 0; }, 60 * 10));
    EXPECT_EQ(resultsClicks, 1);
    driven.room.match.StepSeconds(3.0f);
    EXPECT_EQ(resultsClicks, 1);
    EXPECT_EQ(rewardClicks, 1);
    driven.Driven([&] {
        EXPECT_EQ(RoomController::Instance()->ru->LeaveRoomCount(), 1) << "only the reward panel's continue leaves";
        EXPECT_FALSE(RoomController::Instance()->ru->pauseMenuIsOpen);
        EXPECT_NE(GameSettings::CurrentDisconnectReason(), DisconnectReason::EarlyExit);
    });
}

// The early leave, drawn when the main menu loads, counts its wait down in the match; a wait that
// would end more than 5 s after the round's clock is given up once the character has spawned.
// Here the menu's brains start once the player is alive, so the leave comes within the round.
TEST(AutoTesterThinker, AnEarlyLeavePausesLeavesAndConfirmsUnlessItWouldComeAfterTheRound) {
    struct Case {
        float wait;
        bool leaves;
    };
    for (const Case c : {Case{1.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.wait);
        DrivenRoom driven({.roundDuration = 20.0f}, [&](EnterExitRoomBehaviour& exit, FireBehaviour& fire, MovementBehaviour& move) {
            Eager(exit, fire, move);
            exit.ChanceToLeaveRoomEarly = 100.0f;
            exit.WaitBeforeLeavingRoomEarly = {c.wait, c.wait};
        });
        driven.Open();
        ASSERT_TRUE(driven.room.match.StepUntil([&] { return driven.DrivenAlive(); }, 900));
        driven.InitMenuBrains();
        driven.room.match.StepFrames(2);
        EXPECT_EQ(driven.Memory<bool>("LeaveRoomEarly"), c.leaves);

        engine::Ref<RoomUI> screen;
        driven.Driven([&] { screen = RoomController::Instance()->ru; });
        float paused = -1.0f;
        float confirming = -1.0f;
        float left = -1.0f;
        for (int frame = 0; frame < 60 * 8 && left < 0.0f; ++frame) {
            driven.room.match.StepFrames(1);
            driven.Driven([&] {
                if (!screen) return;
                const float now = engine::Time::time();
                if (paused < 0.0f && screen->pauseMenuIsOpen) paused = now;
                if (confirming < 0.0f && screen->LeaveConfirmationShown()) confirming = now;
                if (left < 0.0f && screen->LeaveRoomCount() > 0) left = now;
            });
        }
        if (!c.leaves) {
            EXPECT_LT(paused, 0.0f);
            EXPECT_LT(left, 0.0f);
            driven.Driven([&] { EXPECT_NE(GameSettings::CurrentDisconnectReason(), DisconnectReason::EarlyExit); });
            continue;
        }
        ASSERT_GE(paused, 0.0f);
        ASSERT_GE(confirming, 0.0f);
        ASSERT_GE(left, 0.0f);
        EXPECT_NEAR(confirming - paused, 2.0f, 2.5f * kFrame);
        EXPECT_NEAR(left - confirming, 2.0f, 2.5f * kFrame);
        driven.Driven([&] {
            EXPECT_EQ(GameSettings::CurrentDisconnectReason(), DisconnectReason::EarlyExit);
            EXPECT_EQ(screen->LeaveRoomCount(), 1);
        });
        EXPECT_GT(driven.Memory<float>("WaitBeforeLeavingRoomEarly"), 100.0f) << "it leaves once";
    }
}

// The authored brains, as the app places them, and what a brain cannot run with.
TEST(AutoTesterThinker, TheAuthoredBrainsLoadAndBadRangesAreNamed) {
    DrivenRoom driven({}, [](EnterExitRoomBehaviour& exit, FireBehaviour& fire, MovementBehaviour& move) {
        EXPECT_EQ(exit.DesiredInitState, DesiredInitState::OnMainMenu);
        EXPECT_GT(exit.ChanceToLeaveRoomEarly, 0.0f);
        EXPECT_LT(exit.ChanceToLeaveRoomEarly, 20.0f) << "a small chance";
        EXPECT_EQ(fire.DesiredInitState, DesiredInitState::OnCharacterSpawn);
        EXPECT_EQ(move.DesiredInitState, DesiredInitState::OnCharacterSpawn);

        const auto message = [](const AutoTesterBrain& brain) {
            try {
                brain.Validate("Asset x: ");
            } catch (const std::runtime_error& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        FireBehaviour backwards = fire;
        backwards.FireDuration = {2.0f, 1.0f};
        EXPECT_EQ(message(backwards), "Asset x: FireDuration: expected Min not above Max");
        MovementBehaviour endless = move;
        endless.LookYValue.Max = std::numeric_limits<float>::infinity();
        EXPECT_EQ(message(endless), "Asset x: LookYValue: expected finite Min and Max");
        EnterExitRoomBehaviour certain = exit;
        certain.ChanceToLeaveRoomEarly = 101.0f;
        EXPECT_EQ(message(certain), "Asset x: ChanceToLeaveRoomEarly: expected a percent from 0 to 100");
        EnterExitRoomBehaviour late = exit;
        late.InitDelay = -1.0f;
        EXPECT_EQ(message(late), "Asset x: InitDelay: expected seconds from 0");
        EXPECT_EQ(message(exit), "");
    });
    // One driver for the run: a second placement finds it.
    driven.Driven([] {
        AutoTesterThinker* first = AutoTesterThinker::TryInstance();
        EXPECT_EQ(&SelfPlay::PlaceDriver(), first);
        EXPECT_FALSE(first->Remember<bool>("Unheard"));
        EXPECT_EQ(first->Remember<float>("Unheard"), 0.0f);
        first->Remember("Heard", true);
        EXPECT_THROW(static_cast<void>(first->Remember<float>("Heard")), std::logic_error) << "a key is read as its own type";
    });
}

}  // namespace
}  // namespace torvex::test
