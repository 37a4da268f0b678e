#include "match/PlayerStatManager.h"

#include <algorithm>
#include <string>

#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"

PlayerStats* PlayerStatManager::LocalPlayerStats() {
    const int32_t localId = GameNetworkManager::Instance().LocalPlayerID();
    const auto it = m_records.find(localId);
    // Kept while it is still the registered record of the local id.
    if (!m_local || m_local->PlayerId() != localId || it == m_records.end() || it->second != m_local) {
        PlayerStats* found = Find(localId);
        m_local = found ? m_records[found->PlayerId()] : nullptr;
    }
    return m_local.get();
}

PlayerStats* PlayerStatManager::Find(int32_t playerId) {
    if (PlayerStats* found = TryFind(playerId)) return found;
    return Add(playerId, nullptr);
}

PlayerStats* PlayerStatManager::TryFind(int32_t playerId) const {
    const auto it = m_records.find(playerId);
    return it == m_records.end() ? nullptr : it->second.get();
}

PlayerStats* PlayerStatManager::Add(int32_t playerId,
                                    std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData) {
    if (!m_records.contains(playerId) && m_records.size() >= kMaxRecords) {
        if (!m_fullLogged) engine::LogError("Player stat list is full; no record for player " + std::to_string(playerId));
        m_fullLogged = true;
        return nullptr;
    }
    auto record = std::make_shared<PlayerStats>(playerId, std::move(backendData));
    m_records[playerId] = record;
    return record.get();
}

std::unique_ptr<std::vector<PlayerStats*>> PlayerStatManager::OrderedPlayerStatsList() const {
    if (m_records.empty()) return nullptr;
    auto list = std::make_unique<std::vector<PlayerStats*>>();
    for (const auto& [id, record] : m_records) {
        if (record->Enabled) list->push_back(record.get());
    }
    std::stable_sort(list->begin(), list->end(),
                     [](const PlayerStats* a, const PlayerStats* b) { return a->KillCount > b->KillCount; });
    return list;
}
