/*
 * Turns level-up and disconnect events into rating changes and passes them to the backend. A
 * level-up adds a configured amount to the cached local rating and sends the result; a disconnect
 * has EloSettings compute the leaver's new rating, which is sent under the backend ID from his
 * match record. Both paths end in SendElo, which logs and drops the value when there is no
 * gateway.
 */
#include "match/EloEventListener.h"

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/PlayerBackendData.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerLevelUp.h"
#include "match/EloSettings.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

void SendElo(const std::string& backendId, int32_t elo) {
    PlayerService::Data::BackendDataManager* gateway = PlayerService::Data::BackendDataManager::Instance();
    if (!gateway) {
        engine::LogError("No backend gateway: the Elo " + std::to_string(elo) + " of " + backendId + " is not sent");
        return;
    }
    // Zeros fill the count arguments, so the rating is the only figure this update carries.
    gateway->RequestUpdatePlayerStatistics(backendId, 0, 0, 0, elo, nullptr, nullptr);
}

}  // namespace

void EloEventListener::Awake() {
    InitSingleton(this, true);
    // A second instance stops here without handlers. Its m_registered stays false, so its
    // OnDestroy leaves the handlers of the surviving instance alone.
    if (Instance() != this) return;
    EventManager::RegisterHandler<EventPlayerLevelUp, &EloEventListener::OnPlayerLevelUp>(this);
    EventManager::RegisterHandler<EventPlayerDisconnect, &EloEventListener::OnPlayerDisconnected>(this);
    m_registered = true;
}

void EloEventListener::OnDestroy() {
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventPlayerLevelUp>(this, &EloEventListener::OnPlayerLevelUp);
    EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &EloEventListener::OnPlayerDisconnected);
    m_registered = false;
}

void EloEventListener::OnPlayerLevelUp(EventPlayerLevelUp& /*message*/) {
    AddEloForLocalPlayer(Settings<EloSettings>::Instance().Data.LevelUpEloIncreasing());
}

void EloEventListener::AddEloForLocalPlayer(int32_t value) {
    PlayerService::Local::BackendLocalLayer* cache = PlayerService::Local::BackendLocalLayer::Instance();
    // The sum is taken in 64 bits and clamped, so a rating near the int32 limit stays at the limit
    // instead of overflowing. The cache must exist by now.
    const int64_t sum = static_cast<int64_t>(cache->Elo()) + value;
    cache->SetElo(static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    SendElo(PlayerService::Data::BackendDataManager::LocalPlayerBackendID(), cache->Elo());
}

void EloEventListener::OnPlayerDisconnected(EventPlayerDisconnect& message) {
    if (GameSettings::CurrentGameState() == GameStates::GameEnd) return;
    const int32_t leaver = message.PlayerDisconnectedData().PlayerActorId();
    // Needs the leaver's match record to be still present. Without it the calculation returns the
    // starter Elo, but ChangeEloForRemotePlayer then finds no record either and sends nothing.
    ChangeEloForRemotePlayer(leaver, Settings<EloSettings>::Instance().CalculatePlayerNewElo(leaver, true));
}

void EloEventListener::ChangeEloForRemotePlayer(int32_t playerId, int32_t value) {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    if (!record || !record->BackendData()) {
        engine::LogError("Player " + std::to_string(playerId) + " has no backend record; his Elo is not settled");
        return;
    }
    SendElo(record->BackendData()->ID(), value);
}

void EloEventListener::ChangeEloForLocalPlayer(int32_t value) {
    // Changes the cached value only; unlike AddEloForLocalPlayer, it sends nothing.
    PlayerService::Local::BackendLocalLayer::Instance()->SetElo(value);
}
