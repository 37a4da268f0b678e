/*
 * Remembers the offer by the weapon's unique id, so hiding some other weapon leaves it standing.
 */
#include "hud/PickupPanel.h"

#include "backend/PlayerWeaponData.h"
#include "match/DroppedWeapon.h"

void PickupPanel::Init(const DroppedWeapon& weapon) {
    if (!weapon.PlayerWeaponData) return;
    m_uniqueId = weapon.PlayerWeaponData->UniqueId();
    m_shown = true;
}

void PickupPanel::Disable(int64_t uniqueId) {
    if (uniqueId != -1 && uniqueId != m_uniqueId) return;
    m_shown = false;
    m_uniqueId = -1;
}
