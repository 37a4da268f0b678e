#pragma once
// The per-match record of one player: identity, score, health, team, backend record and the
// weapons it carries.
#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/PlayerInventory.h"
#include "core/GameEnums.h"

namespace PlayerService::Data {
class PlayerBackendData;
}

class PlayerStats {
public:
    static constexpr int16_t kFullHealth = 100;

    // The inventory is local exactly when the id is the local room player id; a local one takes
    // the running mode's default weapons at once. Without a name the record takes its backend
    // record's display name, building that record from the room member's properties when the
    // backend bridge has none yet; the name stays empty when it still cannot be had.
    PlayerStats(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData,
                std::string name = "");

    int32_t PlayerId() const { return m_playerId; }
    std::string Name;
    int16_t KillCount = 0;
    int16_t DeathCount = 0;
    // A new record is dead until its player spawns.
    int16_t Health = 0;
    // False once the player has left the match; the record stays for scoreboards and results.
    bool Enabled = true;
    int16_t Ping = 0;
    PlayerTeam PlayerOldTeam = PlayerTeam::None;
    bool WasAliveBeforeChangingTeam = false;

    bool IsDead() const { return Health <= 0; }
    bool IsLocal() const;
    // Another member's record without a team takes the team the member published in its room
    // property "PlayerTeam" (Blue or Red; anything else is logged once and left unread).
    PlayerTeam PlayerTeamValue() const;
    void SetPlayerTeamValue(PlayerTeam team) { m_team = team; }
    // Remembers the old team; with resetData also whether the player was alive, and kills him.
    void ChangeTeam(PlayerTeam team, bool resetData);
    // The team by its number, without remembering the old one; resetData kills him. A number that
    // is no team is logged and changes nothing.
    void ChangeTeam(int32_t team, bool resetData);
    void UpdateName(const std::string& newName) { Name = newName; }
    void DecreaseHealth(int16_t amount);  // floored at 0
    void Disable();
    // Negative values are ignored; a kill also counts on the backend record's total.
    void AddKill(int16_t value);
    void AddDeath(int32_t killerId, int16_t value);
    int32_t GetIndividualKillCount(int32_t killerId) const;
    // Damage from oneself is not kept.
    void SaveTakenDamage(int32_t shooterId, int32_t damage);
    int32_t GetSavedDamage(int32_t shooterId) const;
    void ClearTakenDamages() { _takenDamages.clear(); }
    void ChangePing(int16_t newPing);  // only a positive value is taken
    // Weapons this player dropped that still lie in the world, each with its position.
    using DroppedWeapon = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;
    const std::vector<DroppedWeapon>& DroppedWeapons() const { return m_droppedWeapons; }
    const std::vector<glm::vec3>& DroppedWeaponsPositions() const { return m_droppedWeaponsPositions; }
    void AddDroppedWeapon(DroppedWeapon weapon, const glm::vec3& position);
    // Appends the source's dropped weapons; the source keeps its own.
    void TransferDroppedWeapons(const PlayerStats& source);
    // Removes every entry of that weapon, and every entry without a weapon.
    void TryRemoveDroppedWeapon(int64_t weaponUniqueId);
    void ClearDroppedWeapons();

    // A new round: counts and damage cleared, full health; team, ping and weapons stay.
    void Reset();
    const std::shared_ptr<PlayerService::Data::PlayerBackendData>& BackendData() const { return m_backendData; }
    PlayerInventory& Inventory() { return *m_inventory; }
    const PlayerInventory& Inventory() const { return *m_inventory; }

private:
    // (shooter, damage) pairs: filled by every hit and cleared by every death, so a list that keeps
    // its room rather than a map that allocates per shooter.
    std::vector<std::pair<int32_t, int32_t>> _takenDamages;
    std::map<int32_t, int32_t> IndividualKillCount;
    int32_t m_playerId;
    // Filled from the room on first read (PlayerTeamValue).
    mutable PlayerTeam m_team = PlayerTeam::None;
    mutable bool m_badTeamLogged = false;
    std::shared_ptr<PlayerService::Data::PlayerBackendData> m_backendData;
    std::unique_ptr<PlayerInventory> m_inventory;
    // Index-parallel, changed only together.
    std::vector<DroppedWeapon> m_droppedWeapons;
    std::vector<glm::vec3> m_droppedWeaponsPositions;
};
