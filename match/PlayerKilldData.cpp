/*
 * Fills a kill record from its arguments and derives two values at construction: the headshot flag
 * from the body part, and the weapon id from the registry.
 */
#include "match/PlayerKilldData.h"

#include <memory>

#include "backend/PlayerWeaponData.h"

PlayerKilldData::PlayerKilldData(int32_t killerID, PlayerTeam killerTeam, int32_t victimID, PlayerTeam victimTeam,
                                 int64_t weaponUniqueId, uint8_t victimWeaponID, uint8_t lastBodyPart)
    : _killerID(killerID),
      _killerTeam(killerTeam),
      _victimID(victimID),
      _victimTeam(victimTeam),
      _weaponUniqueId(weaponUniqueId),
      _victimWeaponID(victimWeaponID),
      _lastBodyPart(lastBodyPart),
      _isHeadShot(lastBodyPart == static_cast<uint8_t>(BodyParts::Head)) {
    using PlayerService::Data::PlayerWeaponData;
    // Existence is checked first because the result of Find is dereferenced at once.
    if (PlayerWeaponData::IsExist(weaponUniqueId)) {
        m_weaponId = PlayerWeaponData::Find(weaponUniqueId)->WeaponId();
    }
}
