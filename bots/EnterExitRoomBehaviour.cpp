/*
 * Plays the player's way into and out of matches by starting routines on the thinker. Init draws
 * this match's plan into the shared memory (leave early or not, and after how long) and starts the
 * search for a match. Think then watches the game state each frame: it starts the results clicks
 * once at the game's end and runs down the early-leave wait. The routines press real buttons with
 * pauses between them, so they look again after each pause whether their screen still exists.
 */
#include "bots/EnterExitRoomBehaviour.h"

#include <cmath>
#include <stdexcept>

#include "bots/AutoTesterThinker.h"
#include "bots/AutoTesterButtons.h"
#include "core/GameSettings.h"
#include "hud/GameEndScoreboard.h"
#include "hud/RoomUI.h"
#include "match/InGameController.h"
#include "match/RoomController.h"
#include "menu/RewardPanel.h"
#include "network/GameNetworkManager.h"
#include "network/MatchMakingManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"

namespace {

constexpr const char* kExitRoutineStarted = "ExitRoutineStarted";
constexpr const char* kLeaveRoomEarly = "LeaveRoomEarly";
constexpr const char* kWaitBeforeLeaving = "WaitBeforeLeavingRoomEarly";
// Set once the leave has started, so that it starts once.
constexpr float kLeaveStarted = 1000.0f;

}  // namespace

// The stored types matter: Think reads these keys back as bool and float, and the memory throws
// when the type differs.
void EnterExitRoomBehaviour::Init(AutoTesterThinker& thinker) {
    thinker.Remember(kExitRoutineStarted, false);
    // With a chance of 30 a roll of 29 leaves early and a roll of 30 stays; a chance of 0 cannot
    // be met, as no roll lies below 0.
    thinker.Remember(kLeaveRoomEarly, static_cast<float>(engine::Random::Current()->Range(0, 100)) < ChanceToLeaveRoomEarly);
    thinker.Remember(kWaitBeforeLeaving, WaitBeforeLeavingRoomEarly.GetRandom());
    thinker.StartRoutine(EntryRoutine());
}

engine::Routine EnterExitRoomBehaviour::EntryRoutine() {
    engine::LogError("FIX THIS PLACE");
    co_await engine::WaitForSeconds(kEntryDelay);
    if (MatchMakingManager* matchMaking = MatchMakingManager::TryInstance()) {
        matchMaking->StartMatchMaking();
        co_return;
    }
    // A menu without matchmaking yet: wait for one, and leave the search to the player.
    while (!MatchMakingManager::TryInstance()) co_await engine::WaitForSeconds(kMatchMakingRetry);
}

void EnterExitRoomBehaviour::Think(AutoTesterThinker& thinker) {
    IsLeavingRoomEarly = thinker.Remember<bool>(kLeaveRoomEarly);
    TimeLeftToLeaveRoom = thinker.Remember<float>(kWaitBeforeLeaving);
    // Without a network manager only the display copies above are refreshed, and the leave wait
    // stands still.
    if (!GameNetworkManager::TryInstance()) return;

    // The game stays in GameEnd for many frames, so the flag keeps this to one start until Init
    // clears it.
    if (GameSettings::CurrentGameState() == GameStates::GameEnd && !thinker.Remember<bool>(kExitRoutineStarted)) {
        thinker.StartRoutine(EndRoutine());
        thinker.Remember(kExitRoutineStarted, true);
    }
    // The wait is compared with the round time: a wait of 100 against a round time of 90 is over
    // 95, so the early leave is dropped until the next Init.
    if (thinker.Remember<float>(kWaitBeforeLeaving) > InGameController::Instance()->CurrentRoundTime() + kLeaveMargin &&
        thinker.Remember<bool>("CharacterSpawned")) {
        thinker.Remember(kLeaveRoomEarly, false);
    }
    if (thinker.Remember<bool>(kLeaveRoomEarly)) {
        if (ProcessIntervalFloatMemory(thinker, kWaitBeforeLeaving) <= 0.0f) {
            // The large value keeps the next frames from starting a second leave. Once the
            // character has spawned, the check above also clears the plan, as 1000 exceeds any
            // round time below 995.
            thinker.Remember(kWaitBeforeLeaving, kLeaveStarted);
            thinker.StartRoutine(LeaveRoutine());
        }
    }
}

// Runs on the thinker but reads the delays through this brain, so the brain must outlive it.
engine::Routine EnterExitRoomBehaviour::EndRoutine() {
    const engine::Ref<GameEndScoreboard> results(GameEndScoreboard::Instance());
    co_await engine::WaitForSeconds(MatchScoreContinueDelay);
    if (!results) co_return;
    // Taken before the press, so that the second half depends on the reward panel alone and not on
    // the scoreboard still being there.
    const engine::Ref<RewardPanel> rewards(results->_rewardPanel);
    // Named first: a temporary inside a co_await expression is not safe with every compiler.
    const engine::Ref<ui::Button> resultsContinue =
        AutoTesterButtons::Find(results->_gameEndScoreboardParent.Get(), "ContinueButton");
    co_await AutoTesterButtons::Press(resultsContinue);
    co_await engine::WaitForSeconds(RewardsPanelContinueDelay);
    if (!rewards) co_return;
    const engine::Ref<ui::Button> rewardsContinue = AutoTesterButtons::Find(rewards->_rewardPanelParent.Get(), "ContinueButton");
    co_await AutoTesterButtons::Press(rewardsContinue);
}

// Pause, leave and confirm are pressed in that order with a delay after each of the first two,
// giving the next panel time to open.
engine::Routine EnterExitRoomBehaviour::LeaveRoutine() {
    const engine::Ref<RoomUI> screen(RoomController::Instance()->ru);
    const engine::Ref<ui::Button> pause = AutoTesterButtons::Find(screen->pauseButton.Get(), nullptr);
    co_await AutoTesterButtons::Press(pause);
    co_await engine::WaitForSeconds(kLeaveStepDelay);
    if (!screen) co_return;
    const engine::Ref<ui::Button> leave = AutoTesterButtons::Find(screen->pausePanel.Get(), "LeaveRoomButton");
    co_await AutoTesterButtons::Press(leave);
    co_await engine::WaitForSeconds(kLeaveStepDelay);
    if (!screen) co_return;
    const engine::Ref<ui::Button> confirm = AutoTesterButtons::Find(screen->leaveRoomAttentionPanel.Get(), "YesButton");
    co_await AutoTesterButtons::Press(confirm);
}

void EnterExitRoomBehaviour::Validate(const std::string& prefix) const {
    AutoTesterBrain::Validate(prefix);
    // The finite check is needed besides the comparison: NaN < 0 is false, so NaN would otherwise
    // pass.
    const auto seconds = [&](float value, const char* field) {
        if (!std::isfinite(value) || value < 0.0f) throw std::runtime_error(prefix + field + ": expected seconds from 0");
    };
    seconds(MatchScoreContinueDelay, "MatchScoreContinueDelay");
    seconds(RewardsPanelContinueDelay, "RewardsPanelContinueDelay");
    if (!std::isfinite(ChanceToLeaveRoomEarly) || ChanceToLeaveRoomEarly < 0.0f || ChanceToLeaveRoomEarly > 100.0f)
        throw std::runtime_error(prefix + "ChanceToLeaveRoomEarly: expected a percent from 0 to 100");
    WaitBeforeLeavingRoomEarly.Validate(prefix + "WaitBeforeLeavingRoomEarly", true);
}
