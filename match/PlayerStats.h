#pragma once
// The per-match record of one player: identity, score, health, team, backend record and the
// weapons it carries.
#include <cstdint>
#include <memory>
#include <string>

#include "combat/PlayerInventory.h"
#include "core/GameEnums.h"

namespace PlayerService::Data {
class PlayerBackendData;
}

class PlayerStats {
public:
    static constexpr int16_t kFullHealth = 100;

    // The inventory is local exactly when the id is the local room player id; a local one takes
    // the running mode's default weapons at once.
    PlayerStats(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData);

    int32_t PlayerId() const { return m_playerId; }
    std::string Name;
    int16_t KillCount = 0;
    int16_t DeathCount = 0;
    int16_t Health = kFullHealth;
    // False once the player has left the match.
    bool Enabled = true;

    bool IsDead() const { return Health <= 0; }
    bool IsLocal() const;
    PlayerTeam PlayerTeamValue() const { return m_team; }
    void SetPlayerTeamValue(PlayerTeam team) { m_team = team; }
    const std::shared_ptr<PlayerService::Data::PlayerBackendData>& BackendData() const { return m_backendData; }
    PlayerInventory& Inventory() { return *m_inventory; }
    const PlayerInventory& Inventory() const { return *m_inventory; }

private:
    int32_t m_playerId;
    PlayerTeam m_team = PlayerTeam::None;
    std::shared_ptr<PlayerService::Data::PlayerBackendData> m_backendData;
    std::unique_ptr<PlayerInventory> m_inventory;
};
