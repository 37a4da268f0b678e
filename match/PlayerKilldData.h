#pragma once
// One kill, as every client records it; a value record, copied whole.
#include <cstdint>

#include "core/GameEnums.h"

class PlayerKilldData {
public:
    PlayerKilldData() = default;
    // The killing weapon's id is read from the weapon-instance registry now: 0 when no instance
    // is registered under the unique id. A body part of Head (3) makes it a headshot.
    PlayerKilldData(int32_t killerID, PlayerTeam killerTeam, int32_t victimID, PlayerTeam victimTeam,
                    int64_t weaponUniqueId, uint8_t victimWeaponID, uint8_t lastBodyPart);

    int32_t KillerID() const { return _killerID; }
    PlayerTeam KillerTeam() const { return _killerTeam; }
    int32_t VictimID() const { return _victimID; }
    PlayerTeam VictimTeam() const { return _victimTeam; }
    int64_t WeaponUniqueId() const { return _weaponUniqueId; }
    uint8_t WeaponId() const { return m_weaponId; }
    void SetWeaponId(uint8_t value) { m_weaponId = value; }
    uint8_t VictimWeaponID() const { return _victimWeaponID; }
    uint8_t LastBodyPart() const { return _lastBodyPart; }
    bool IsHeadShot() const { return _isHeadShot; }

private:
    int32_t _killerID = 0;
    PlayerTeam _killerTeam = PlayerTeam::None;
    int32_t _victimID = 0;
    PlayerTeam _victimTeam = PlayerTeam::None;
    int64_t _weaponUniqueId = 0;
    uint8_t m_weaponId = 0;
    uint8_t _victimWeaponID = 0;
    uint8_t _lastBodyPart = 0;
    bool _isHeadShot = false;
};
