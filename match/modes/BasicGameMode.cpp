/*
 * Runs a match whose states are published by one client and then applied by each member.
 * MoveToGameState hands a request to the match controller, which calls back into
 * AttemptToMoveState; ChangeGameState writes the state's values to the room and sends the call,
 * and ApplyGameStateChanges reads them back and raises EventGameStateChange. ChangingGameState is
 * the state last published here, while GameSettings::CurrentGameState is the one this client is
 * in, so the two differ between a publication and its application.
 */
#include "match/modes/BasicGameMode.h"

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventGameStateChange.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"

namespace {
using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }
}  // namespace

int32_t BasicGameMode::GameModeCount() const { return GameSettings::TDM_GameModeCount(); }

void BasicGameMode::SetGameModeCount(int32_t value) { GameSettings::SetTDM_GameModeCount(value); }

void BasicGameMode::MoveToGameState(GameStates target, float delay, bool /*safeCheck*/) {
    if (target == GameSettings::CurrentGameState()) return;
    // The callback keeps a plain pointer to this mode, so the mode has to outlive the pending
    // request.
    InGameController::Instance()->AttemptToMoveToGameState(
        target, [this](GameStates state) { AttemptToMoveState(state); }, delay);
}

void BasicGameMode::AttemptToMoveState(GameStates target) {
    // Compared with the published state and not the current one, so a second request is refused
    // even before the first has been applied.
    if (target == ChangingGameState) return;
    if ((target == GameStates::BombPlanted || target == GameStates::BombDefused) &&
        ChangingGameState == GameStates::RoundEnd)
        return;
    ChangeGameState(target);
}

void BasicGameMode::ChangeGameState(GameStates target) {
    ChangingGameState = target;
    GameNetworkManager& network = Net();
    // Starts an empty batch, so that values set for an earlier state do not travel with this one.
    network.ClearSync();
    network.SetSyncValue(Keys::State, static_cast<int32_t>(target));
    switch (target) {
        // The freeze countdown counts from its own reference too: this mode also stands in for
        // the modes that freeze.
        case GameStates::WarpUp:
        case GameStates::Freeze: network.SetSyncValue(Keys::ReferenceTime, network.Time()); break;
        case GameStates::Playing:
            network.SetSyncValue(Keys::ReferenceTime, network.Time());
            engine::Log("MoveToPlaying. Referance time : " + std::to_string(network.Time()));
            break;
        case GameStates::RoundEnd:
            // GetWinnerTeamForRoundEnd gives None in this class, so None is what members read
            // unless a derived mode overrides it.
            network.SetSyncValue(Keys::WhoWin, static_cast<int32_t>(GetWinnerTeamForRoundEnd()));
            break;
        default: break;
    }
    // The members read the state's values on the call, so the batch goes first.
    network.StartSync();
    network.ChangeGameState(target);
}

void BasicGameMode::ApplyGameStateChanges(GameStates target) {
    // A member that entered with the master reads the state its call already brought (or gets the
    // call after reading it); states never repeat back to back, so this is the same one again.
    if (target != GameStates::NewRoom && target == GameSettings::CurrentGameState()) {
        engine::Log(std::string("The match is in ") + ToString(target) + " already; it is not applied again");
        return;
    }
    InGameController* controller = InGameController::Instance();
    // Placed after the repeat check, so a repeated call leaves a pending request alone.
    controller->ResetMoveStateSystemCallings();
    GameNetworkManager& network = Net();
    switch (target) {
        case GameStates::RoundEnd: {
            const realtime::Value winner = network.GetSyncValue(Keys::WhoWin);
            // get_if gives null when the room value is absent or of another type, so a bad value
            // is logged and the state is still applied.
            if (const auto* team = std::get_if<int32_t>(&winner)) {
                DeclareRoundWinner(static_cast<PlayerTeam>(*team));
            } else {
                engine::LogError("The room's round winner is not a team; no winner declared");
            }
            break;
        }
        case GameStates::GameEnd: network.ChangeRoomActivation(false); break;
        default: {
            const realtime::Value reference = network.GetSyncValue(Keys::ReferenceTime);
            if (const auto* time = std::get_if<double>(&reference)) {
                controller->SetReferenceTime(*time);
            } else {
                engine::LogError("The room's reference time is not a double; the clock keeps its reference");
            }
            break;
        }
    }
    // Sent last, so handlers find the clock or the round winner already updated.
    EventManager::Send(EventGameStateChange::Create(target));
}

void BasicGameMode::RoundStart() {
    PlayerStatManager::Instance()->ResetAll();
}

void BasicGameMode::RoundEnd() {
    RoomController::Instance()->ResetWelcomeCamera(true, true);
}

void BasicGameMode::RestartRound() {
    // One round per match; the second request is dropped while the first is pending.
    MoveToGameState(GameStates::GameEnd, 0.1f, false);
    MoveToGameState(GameStates::GameEnd, 3.0f, true);
}

MatchResult BasicGameMode::GetLocalMatchResult() {
    PlayerStatManager* stats = PlayerStatManager::Instance();
    const PlayerStats* local = stats->LocalPlayerStats();
    // There is no draw: a player without a record and one outside the winning team both get Lost.
    // The team is cast because the manager gives the winner as an integer.
    return local && static_cast<int32_t>(local->PlayerTeamValue()) == stats->GetWinnerTeamByKillCount()
               ? MatchResult::Won
               : MatchResult::Lost;
}

std::map<PlayerStats*, MatchResult> BasicGameMode::GetAllMatchResults() {
    std::map<PlayerStats*, MatchResult> results;
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    const int32_t winner = stats->GetWinnerTeamByKillCount();
    for (PlayerStats* record : stats->PlayerStatList()) {
        // Disabled records are left out of the map altogether, so a caller must not expect an
        // entry for each record in the list.
        if (!record->Enabled) continue;
        results[record] = static_cast<int32_t>(record->PlayerTeamValue()) == winner ? MatchResult::Won : MatchResult::Lost;
    }
    return results;
}
