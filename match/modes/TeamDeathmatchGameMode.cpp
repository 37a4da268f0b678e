/*
 * Runs a two-team match from the event handlers and state methods that the game mode base
 * declares. A kill resets the victim's loadout, refreshes the score panel, raises the killer's
 * team score locally and then calls the publishing methods. Handlers for joining and spawning act
 * only for the local player, while kills are processed for all players. The winning team comes
 * from PlayerStatManager's kill count, and the end scoreboard, the match results and the team
 * choice rules share that answer. FFAGameMode derives from this class and reuses ResetVictim,
 * RoundEnd and the team rules.
 */
#include "match/modes/TeamDeathmatchGameMode.h"

#include "backend/BackendGameManager.h"
#include "combat/PlayerInventory.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/GameEndScoreboard.h"
#include "hud/RoomUI.h"
#include "match/CharacterPoolingManager.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"

namespace {

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }

RoomUI* MatchScreen() { return RoomController::Instance()->ru.Get(); }

// The team kill totals (Blue, Red) on the round score panel.
void ShowTeamKillTotals() {
    RoomUI* screen = MatchScreen();
    if (!screen) return;
    PlayerStatManager* stats = PlayerStatManager::Instance();
    screen->UpdateRoundScorePanel(stats->GetTeamTotalKillScore(PlayerTeam::BlueTeam),
                                  stats->GetTeamTotalKillScore(PlayerTeam::RedTeam));
}

// The team is returned as a plain number, so callers cast their PlayerTeam values before
// comparing.
int32_t WinnerByKills() { return PlayerStatManager::Instance()->GetWinnerTeamByKillCount(); }

// A respawn time of -1 means that no respawn is running.
bool LocalPlayerRespawning() { return RoomController::Instance()->currentRespawnTime != -1; }

}  // namespace

void TeamDeathmatchGameMode::InitOnNewPlayerDataUpdated() {
    GameModeBase::InitOnNewPlayerDataUpdated();
    ShowTeamKillTotals();
}

void TeamDeathmatchGameMode::Update() {
    if (SpawnManagerBase* spawns = SpawnManager().get()) spawns->UpdateSpawnManager();
}

void TeamDeathmatchGameMode::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    // The event also arrives for other players' joins; without this test their choice would open
    // the buy button and prepare a respawn here.
    if (message.PlayerJoinTeamData().PlayerID() != Net().LocalPlayerID()) return;
    if (RoomUI* screen = MatchScreen()) screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
    ::SpawnManager::Instance()->PrepareRespawn();
}

void TeamDeathmatchGameMode::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (message.PlayerSpawnData().PlayerID() != Net().LocalPlayerID()) return;
    RoomController* room = RoomController::Instance();
    room->HideBuyButton(static_cast<float>(BuyButtonTime()));
    room->ActivateHUD();
}

void TeamDeathmatchGameMode::ResetVictim(const PlayerKilldData& kill) {
    // The registry made the victim's record in its own handler; an unknown victim gets none here.
    if (PlayerStats* victim = PlayerStatManager::Instance()->TryFind(kill.VictimID())) {
        victim->Inventory().ResetInventory(DefaultInventory().get());
    } else {
        engine::LogError("Killed player " + std::to_string(kill.VictimID()) + " has no match record; no loadout reset");
    }
    // The loadout reset above applies to any victim, but the buy button and the respawn belong to
    // this client's own player only.
    if (kill.VictimID() == Net().LocalPlayerID()) {
        if (RoomUI* screen = MatchScreen()) screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
        ::SpawnManager::Instance()->PrepareRespawn();
    }
}

void TeamDeathmatchGameMode::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    PlayerStatManager* stats = PlayerStatManager::Instance();
    ResetVictim(kill);
    ShowTeamKillTotals();
    if (InGameController::Instance()->ReferenceTime() > Net().Time()) MoveToGameState(GameStates::RoundEnd, 0.1f, false);
    // Raised before the publishing calls below, so the round score they send can already include
    // this kill.
    stats->IncreaseRoundScore(kill.KillerTeam());
    UpdateTeamKillScore(kill.KillerTeam());
    UpdateTeamScore(kill.KillerTeam());
}

void TeamDeathmatchGameMode::RoundStart() {
    BasicGameMode::RoundStart();
    const auto team = static_cast<PlayerTeam>(RoomController::Instance()->ourTeam);
    // A player who has not chosen Blue or Red gets no spawn yet. The leading :: is needed because
    // inside this class the plain name SpawnManager finds the member function, not the global
    // class.
    if (team == PlayerTeam::BlueTeam || team == PlayerTeam::RedTeam) ::SpawnManager::Instance()->StartSpawning();
    if (RoomUI* screen = MatchScreen()) screen->UpdateRoundScorePanel(0, 0);
}

void TeamDeathmatchGameMode::RoundEnd() {
    if (RoomController::Instance()->LocalPlayerNetwork()) {
        // The spawn manager and its pool may both be absent, in which case there is nothing to
        // return and the base round end still runs.
        if (SpawnManagerBase* spawns = SpawnManager().get(); spawns && spawns->CharacterPoolingManager) {
            spawns->CharacterPoolingManager->ReturnBackToPool(Net().LocalPlayerID());
        }
    }
    BasicGameMode::RoundEnd();
}

void TeamDeathmatchGameMode::GameEnd() {
    const int32_t winner = WinnerByKills();
    BackendGameManager* bridge = BackendGameManager::Instance();
    if (bridge) bridge->CachePlayerList();
    GameNetworkManager& network = Net();
    if (network.IsMaster() && !m_granted) {
        m_granted = true;
        // Two guards work together: m_granted stops a repeat on this object, and the call's own
        // result tells whether the grant went through this time. The error is logged only when it
        // did and there is no bridge to carry the rewards.
        if (GameNetworkManager::GrantGameEndRewardsOnce(network.NetworkHandler()) && !bridge) {
            engine::LogError("No backend bridge in the match scene; the match rewards are not sent");
        }
    }
    PlayerStatManager* stats = PlayerStatManager::Instance();
    const PlayerStats* local = stats->LocalPlayerStats();
    const PlayerTeam own = local ? local->PlayerTeamValue() : PlayerTeam::None;
    // The scoreboard takes the local player's side first. For a Red player with Blue at 12 kills
    // and Red at 15, it gets 15, 12 and true. Without a local record the own team is None and the
    // other side falls to Blue.
    const PlayerTeam other = own == PlayerTeam::BlueTeam ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
    GameEndScoreboard::Instance()->ShowGameEndScoreboard(stats->GetTeamTotalKillScore(own), stats->GetTeamTotalKillScore(other),
                                                         winner == static_cast<int32_t>(own));
}

bool TeamDeathmatchGameMode::IsCounterTeamSelectable() {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    if (local != PlayerTeam::BlueTeam && blue < red) return true;
    // A player who already has a team gets no further: a change of side is possible only through
    // the smaller-team test above.
    if (local != PlayerTeam::None) return false;
    // With equal teams, a player without a team may pick Blue unless Blue leads by kills. At 4
    // against 4 with Red ahead, Blue is open; with Blue ahead, it is closed. A running respawn
    // closes it too.
    return blue == red && WinnerByKills() != static_cast<int32_t>(PlayerTeam::BlueTeam) && !LocalPlayerRespawning();
}

bool TeamDeathmatchGameMode::IsTerroristTeamSelectable() {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    if (local != PlayerTeam::RedTeam && red < blue) return !LocalPlayerRespawning();
    if (local != PlayerTeam::None) return false;
    // The same tie rule for the other side: at equal numbers Red is open to a player without a
    // team only while Red is not the leader.
    return blue == red && WinnerByKills() != static_cast<int32_t>(PlayerTeam::RedTeam) && !LocalPlayerRespawning();
}

MatchResult TeamDeathmatchGameMode::GetLocalMatchResult() {
    return WinnerByKills() == Net().LocalPlayerTeam() ? MatchResult::Won : MatchResult::Lost;
}

std::map<PlayerStats*, MatchResult> TeamDeathmatchGameMode::GetAllMatchResults() {
    // The map is sorted by record address, so the kill order of the list does not survive in the
    // result.
    std::map<PlayerStats*, MatchResult> results;
    const auto ordered = PlayerStatManager::Instance()->OrderedPlayerStatsList();
    if (!ordered) return results;
    const int32_t winner = WinnerByKills();
    for (PlayerStats* record : *ordered) {
        const MatchResult result =
            static_cast<int32_t>(record->PlayerTeamValue()) == winner ? MatchResult::Won : MatchResult::Lost;
        // emplace leaves an existing entry untouched, so the first result for a record stands and
        // the repeat is only logged.
        if (!results.emplace(record, result).second) engine::LogError(kDuplicateRecordError);
    }
    return results;
}
