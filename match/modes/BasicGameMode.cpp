#include "match/modes/BasicGameMode.h"

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventGameStateChange.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/Log.h"

int32_t BasicGameMode::GameModeCount() const { return GameSettings::TDM_GameModeCount(); }

void BasicGameMode::SetGameModeCount(int32_t value) { GameSettings::SetTDM_GameModeCount(value); }

void BasicGameMode::MoveToGameState(GameStates target, float delay, bool /*safeCheck*/) {
    if (target == GameSettings::CurrentGameState()) return;
    InGameController* controller = InGameController::Instance();
    if (!controller) {
        engine::LogError("No match controller to move the match to " + ToString(target));
        return;
    }
    controller->AttemptToMoveToGameState(
        target, [this](GameStates state) { AttemptToMoveState(state); }, delay);
}

void BasicGameMode::AttemptToMoveState(GameStates target) {
    if (target == ChangingGameState) return;
    if ((target == GameStates::BombPlanted || target == GameStates::BombDefused) &&
        ChangingGameState == GameStates::RoundEnd)
        return;
    ChangeGameState(target);
}

void BasicGameMode::ChangeGameState(GameStates target) {
    ChangingGameState = target;
    if (InGameController* controller = InGameController::Instance()) controller->PublishGameState(target);
}

void BasicGameMode::ApplyGameStateChanges(GameStates target) {
    if (InGameController* controller = InGameController::Instance()) controller->ResetMoveStateSystemCallings();
    EventManager::Send(EventGameStateChange::Create(target));
}

MatchResult BasicGameMode::GetLocalMatchResult() {
    PlayerStatManager* stats = PlayerStatManager::Instance();
    if (!stats) return MatchResult::Lost;
    const PlayerStats* local = stats->LocalPlayerStats();
    return local && static_cast<int32_t>(local->PlayerTeamValue()) == stats->GetWinnerTeamByKillCount()
               ? MatchResult::Won
               : MatchResult::Lost;
}

std::map<PlayerStats*, MatchResult> BasicGameMode::GetAllMatchResults() {
    std::map<PlayerStats*, MatchResult> results;
    PlayerStatManager* stats = PlayerStatManager::Instance();
    if (!stats) return results;
    const int32_t winner = stats->GetWinnerTeamByKillCount();
    for (PlayerStats* record : stats->PlayerStatList()) {
        if (!record->Enabled) continue;
        results[record] = static_cast<int32_t>(record->PlayerTeamValue()) == winner ? MatchResult::Won : MatchResult::Lost;
    }
    return results;
}
