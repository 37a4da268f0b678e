#include "match/PlayerStats.h"

#include <algorithm>

#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "network/GameNetworkManager.h"

PlayerStats::PlayerStats(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData)
    : m_playerId(playerId), m_backendData(std::move(backendData)) {
    m_inventory = std::make_unique<PlayerInventory>(m_backendData, playerId,
                                                    playerId == GameNetworkManager::Instance().LocalPlayerID());
}

bool PlayerStats::IsLocal() const { return m_playerId == GameNetworkManager::Instance().LocalPlayerID(); }

void PlayerStats::ChangeTeam(PlayerTeam team, bool resetData) {
    PlayerOldTeam = m_team;
    if (resetData) {
        WasAliveBeforeChangingTeam = Health > 0;
        Health = 0;
    }
    m_team = team;
}

void PlayerStats::DecreaseHealth(int16_t amount) {
    Health = static_cast<int16_t>(std::max(0, Health - amount));
}

void PlayerStats::Disable() {
    Health = 0;
    Enabled = false;
}

void PlayerStats::AddKill(int16_t value) {
    if (value < 0) return;
    KillCount = static_cast<int16_t>(KillCount + value);
    if (m_backendData) m_backendData->UpdateKill();
}

void PlayerStats::AddDeath(int32_t killerId, int16_t value) {
    if (value < 0) return;
    DeathCount = static_cast<int16_t>(DeathCount + value);
    ++IndividualKillCount[killerId];
}

int32_t PlayerStats::GetIndividualKillCount(int32_t killerId) const {
    const auto it = IndividualKillCount.find(killerId);
    return it == IndividualKillCount.end() ? 0 : it->second;
}

void PlayerStats::SaveTakenDamage(int32_t shooterId, int32_t damage) {
    if (shooterId == m_playerId) return;
    _takenDamages[shooterId] += damage;
}

int32_t PlayerStats::GetSavedDamage(int32_t shooterId) const {
    const auto it = _takenDamages.find(shooterId);
    return it == _takenDamages.end() ? 0 : it->second;
}

void PlayerStats::ChangePing(int16_t newPing) {
    if (newPing > 0) Ping = newPing;
}

void PlayerStats::Reset() {
    KillCount = 0;
    DeathCount = 0;
    Health = kFullHealth;
    _takenDamages.clear();
    IndividualKillCount.clear();
}

void PlayerStats::AddDroppedWeapon(DroppedWeapon weapon, const glm::vec3& position) {
    m_droppedWeapons.push_back(std::move(weapon));
    m_droppedWeaponsPositions.push_back(position);
}

void PlayerStats::TransferDroppedWeapons(const PlayerStats& source) {
    if (&source == this) return;
    m_droppedWeapons.insert(m_droppedWeapons.end(), source.m_droppedWeapons.begin(), source.m_droppedWeapons.end());
    m_droppedWeaponsPositions.insert(m_droppedWeaponsPositions.end(), source.m_droppedWeaponsPositions.begin(),
                                     source.m_droppedWeaponsPositions.end());
}

void PlayerStats::TryRemoveDroppedWeapon(int64_t weaponUniqueId) {
    size_t kept = 0;
    for (size_t i = 0; i < m_droppedWeapons.size(); ++i) {
        const DroppedWeapon& weapon = m_droppedWeapons[i];
        if (!weapon || weapon->CheckUniqueId(weaponUniqueId)) continue;
        m_droppedWeapons[kept] = m_droppedWeapons[i];
        m_droppedWeaponsPositions[kept] = m_droppedWeaponsPositions[i];
        ++kept;
    }
    m_droppedWeapons.resize(kept);
    m_droppedWeaponsPositions.resize(kept);
}

void PlayerStats::ClearDroppedWeapons() {
    m_droppedWeapons.clear();
    m_droppedWeaponsPositions.clear();
}
