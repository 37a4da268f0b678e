/*
 * Decides a free-for-all match by the single best player record instead of by team totals. The
 * winner banner, the end scoreboard and both result queries take their winner from WinnerPlayerId,
 * so they agree as long as the records do not change between the calls. A kill resets the victim's
 * loadout and raises the local round score, then the master publishes the Blue kill total. GameEnd
 * replaces the team deathmatch version without calling it, which is why this class keeps a grant
 * flag of its own.
 */
#include "match/modes/FFAGameMode.h"

#include "backend/BackendGameManager.h"
#include "combat/PlayerInventory.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "hud/GameEndScoreboard.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"

namespace {
using Room = Ruvelle::Ruvelle_Library::RoomProperties;

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }

RoomUI* MatchScreen() { return RoomController::Instance()->ru.Get(); }

// Compares member ids, not names. Without a winner, or without a record for the local player, the
// answer is false, and GetLocalMatchResult turns that into Lost.
bool IsLocalWinner() {
    const std::optional<int32_t> winner = FFAGameMode::WinnerPlayerId();
    const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
    return winner && local && local->PlayerId() == *winner;
}

}  // namespace

int32_t FFAGameMode::GameModeCount() const { return GameSettings::FFA_GameModeCount(); }

void FFAGameMode::SetGameModeCount(int32_t value) { GameSettings::SetFFA_GameModeCount(value); }

std::optional<int32_t> FFAGameMode::WinnerPlayerId() {
    const auto ordered = PlayerStatManager::Instance()->OrderedPlayerStatsList();
    // The list is in kill order, so the front record decides: kills of 7, 7 and 3 pick the first
    // of the two sevens, while 0, 0 and 0 give no winner. The null and empty tests must come
    // first, because front() on an empty list is undefined.
    if (!ordered || ordered->empty() || ordered->front()->KillCount <= 0) return std::nullopt;
    return ordered->front()->PlayerId();
}

void FFAGameMode::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    PlayerStatManager* stats = PlayerStatManager::Instance();
    ResetVictim(kill);
    if (InGameController::Instance()->ReferenceTime() > Net().Time()) MoveToGameState(GameStates::RoundEnd, 0.1f, false);
    stats->IncreaseRoundScore(kill.KillerTeam());
    UpdateTeamKillScore(kill.KillerTeam());
    UpdateTeamScore(kill.KillerTeam());
    UpdateTeamKillScore(PlayerTeam::RedTeam);
    UpdateTeamScore(PlayerTeam::RedTeam);
}

void FFAGameMode::UpdateTeamKillScore(PlayerTeam team) {
    GameNetworkManager& network = Net();
    // A call for Red stops here, as the Blue call writes both keys.
    if (team != PlayerTeam::BlueTeam || !network.IsMaster()) return;
    // Both keys in one batch, so no member ever reads the two apart.
    const int16_t kills = PlayerStatManager::Instance()->GetTeamTotalKillScore(PlayerTeam::BlueTeam);
    network.ClearSync();
    network.SetSyncValue(Room::BlueTeamKillScore, kills);
    network.SetSyncValue(Room::RedTeamKillScore, kills);
    network.StartSync();
}

void FFAGameMode::RoundEnd() {
    TeamDeathmatchGameMode::RoundEnd();
    PlayerStatManager* stats = PlayerStatManager::Instance();
    const std::optional<int32_t> winner = WinnerPlayerId();
    // Having no winner and having a winner without a record both end in a null record, and so in
    // an empty name for the banner.
    const PlayerStats* record = winner ? stats->TryFind(*winner) : nullptr;
    if (RoomUI* screen = MatchScreen()) screen->DeclareFFAWinner(record ? record->Name : "");
}

void FFAGameMode::RestartRound() {
    MoveToGameState(GameStates::GameEnd, 5.0f, false);
    MoveToGameState(GameStates::GameEnd, 3.0f, true);
}

void FFAGameMode::GameEnd() {
    BackendGameManager* bridge = BackendGameManager::Instance();
    if (bridge) bridge->CachePlayerList();
    GameNetworkManager& network = Net();
    if (network.IsMaster() && !m_granted) {
        // Set before the grant is tried, so a second GameEnd on this object does not try again.
        m_granted = true;
        if (GameNetworkManager::GrantGameEndRewardsOnce(network.NetworkHandler()) && !bridge) {
            engine::LogError("No backend bridge in the match scene; the match rewards are not sent");
        }
    }
    GameEndScoreboard::Instance()->ShowGameEndScoreboardFFA(IsLocalWinner());
}

MatchResult FFAGameMode::GetLocalMatchResult() { return IsLocalWinner() ? MatchResult::Won : MatchResult::Lost; }

std::map<PlayerStats*, MatchResult> FFAGameMode::GetAllMatchResults() {
    std::map<PlayerStats*, MatchResult> results;
    const auto ordered = PlayerStatManager::Instance()->OrderedPlayerStatsList();
    if (!ordered) return results;
    const std::optional<int32_t> winner = WinnerPlayerId();
    for (PlayerStats* record : *ordered) {
        // The winner is tested before its value is read; with no winner, each record gets Lost.
        const MatchResult result = winner && record->PlayerId() == *winner ? MatchResult::Won : MatchResult::Lost;
        if (!results.emplace(record, result).second) engine::LogError(kDuplicateRecordError);
    }
    return results;
}
