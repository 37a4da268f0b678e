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

RoomUI* MatchScreen() {
    RoomController* room = RoomController::TryInstance();
    return room ? room->ru.Get() : nullptr;
}

// The team kill totals (Blue, Red) on the round score panel.
void ShowTeamKillTotals() {
    RoomUI* screen = MatchScreen();
    PlayerStatManager* stats = PlayerStatManager::TryInstance();
    if (!screen || !stats) return;
    screen->UpdateRoundScorePanel(stats->GetTeamTotalKillScore(PlayerTeam::BlueTeam),
                                  stats->GetTeamTotalKillScore(PlayerTeam::RedTeam));
}

int32_t WinnerByKills() {
    const PlayerStatManager* stats = PlayerStatManager::TryInstance();
    return stats ? stats->GetWinnerTeamByKillCount() : static_cast<int32_t>(PlayerTeam::Spectator);
}

bool LocalPlayerRespawning() {
    const RoomController* room = RoomController::TryInstance();
    return room && room->currentRespawnTime != -1;
}

}  // namespace

void TeamDeathmatchGameMode::InitOnNewPlayerDataUpdated() {
    GameModeBase::InitOnNewPlayerDataUpdated();
    ShowTeamKillTotals();
}

void TeamDeathmatchGameMode::Update() {
    if (SpawnManagerBase* spawns = SpawnManager().get()) spawns->UpdateSpawnManager();
}

void TeamDeathmatchGameMode::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    if (message.PlayerJoinTeamData().PlayerID() != Net().LocalPlayerID()) return;
    if (RoomUI* screen = MatchScreen()) screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
    if (::SpawnManager* spawns = ::SpawnManager::TryInstance()) spawns->PrepareRespawn();
}

void TeamDeathmatchGameMode::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (message.PlayerSpawnData().PlayerID() != Net().LocalPlayerID()) return;
    if (RoomController* room = RoomController::TryInstance()) {
        room->HideBuyButton(static_cast<float>(BuyButtonTime()));
        room->ActivateHUD();
    }
}

void TeamDeathmatchGameMode::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    PlayerStatManager* stats = PlayerStatManager::TryInstance();
    // The registry made the victim's record in its own handler; an unknown victim gets none here.
    if (PlayerStats* victim = stats ? stats->TryFind(kill.VictimID()) : nullptr) {
        victim->Inventory().ResetInventory(DefaultInventory().get());
    } else {
        engine::LogError("Killed player " + std::to_string(kill.VictimID()) + " has no match record; no loadout reset");
    }
    if (kill.VictimID() == Net().LocalPlayerID()) {
        if (RoomUI* screen = MatchScreen()) screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
        if (::SpawnManager* spawns = ::SpawnManager::TryInstance()) spawns->PrepareRespawn();
    }
    ShowTeamKillTotals();
    if (InGameController* controller = InGameController::TryInstance()) {
        if (controller->ReferenceTime() > Net().Time()) MoveToGameState(GameStates::RoundEnd, 0.1f, false);
    }
    if (stats) stats->IncreaseRoundScore(kill.KillerTeam());
    UpdateTeamKillScore(kill.KillerTeam());
    UpdateTeamScore(kill.KillerTeam());
}

void TeamDeathmatchGameMode::RoundStart() {
    BasicGameMode::RoundStart();
    RoomController* room = RoomController::TryInstance();
    const auto team = static_cast<PlayerTeam>(room ? room->ourTeam : 0);
    if (team == PlayerTeam::BlueTeam || team == PlayerTeam::RedTeam) {
        if (::SpawnManager* spawns = ::SpawnManager::TryInstance()) spawns->StartSpawning();
    }
    if (RoomUI* screen = MatchScreen()) screen->UpdateRoundScorePanel(0, 0);
}

void TeamDeathmatchGameMode::RoundEnd() {
    RoomController* room = RoomController::TryInstance();
    if (room && room->LocalPlayerNetwork()) {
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
        if (GameNetworkManager::GrantGameEndRewardsOnce(network.NetworkHandler()) && !bridge) {
            engine::LogError("No backend bridge in the match scene; the match rewards are not sent");
        }
    }
    if (GameEndScoreboard* board = GameEndScoreboard::TryInstance()) {
        PlayerStatManager* stats = PlayerStatManager::TryInstance();
        const PlayerStats* local = stats ? stats->LocalPlayerStats() : nullptr;
        const PlayerTeam own = local ? local->PlayerTeamValue() : PlayerTeam::None;
        const PlayerTeam other = own == PlayerTeam::BlueTeam ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
        const int32_t ownScore = stats ? stats->GetTeamTotalKillScore(own) : 0;
        const int32_t otherScore = stats ? stats->GetTeamTotalKillScore(other) : 0;
        board->ShowGameEndScoreboard(ownScore, otherScore, winner == static_cast<int32_t>(own));
    }
}

bool TeamDeathmatchGameMode::IsCounterTeamSelectable() {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    if (local != PlayerTeam::BlueTeam && blue < red) return true;
    if (local != PlayerTeam::None) return false;
    return blue == red && WinnerByKills() != static_cast<int32_t>(PlayerTeam::BlueTeam) && !LocalPlayerRespawning();
}

bool TeamDeathmatchGameMode::IsTerroristTeamSelectable() {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    if (local != PlayerTeam::RedTeam && red < blue) return !LocalPlayerRespawning();
    if (local != PlayerTeam::None) return false;
    return blue == red && WinnerByKills() != static_cast<int32_t>(PlayerTeam::RedTeam) && !LocalPlayerRespawning();
}

MatchResult TeamDeathmatchGameMode::GetLocalMatchResult() {
    return WinnerByKills() == Net().LocalPlayerTeam() ? MatchResult::Won : MatchResult::Lost;
}

std::map<PlayerStats*, MatchResult> TeamDeathmatchGameMode::GetAllMatchResults() {
    std::map<PlayerStats*, MatchResult> results;
    PlayerStatManager* stats = PlayerStatManager::TryInstance();
    const auto ordered = stats ? stats->OrderedPlayerStatsList() : nullptr;
    if (!ordered) return results;
    const int32_t winner = WinnerByKills();
    for (PlayerStats* record : *ordered) {
        const MatchResult result =
            static_cast<int32_t>(record->PlayerTeamValue()) == winner ? MatchResult::Won : MatchResult::Lost;
        if (!results.emplace(record, result).second) engine::LogError(kDuplicateRecordError);
    }
    return results;
}
