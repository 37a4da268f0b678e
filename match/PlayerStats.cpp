#include "match/PlayerStats.h"

#include "network/GameNetworkManager.h"

PlayerStats::PlayerStats(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData)
    : m_playerId(playerId), m_backendData(std::move(backendData)) {
    m_inventory = std::make_unique<PlayerInventory>(m_backendData, playerId,
                                                    playerId == GameNetworkManager::Instance().LocalPlayerID());
}

bool PlayerStats::IsLocal() const { return m_playerId == GameNetworkManager::Instance().LocalPlayerID(); }
