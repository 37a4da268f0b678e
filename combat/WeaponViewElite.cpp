/*
 * Picks each shot's fire clip and flips m_leftFire for the next.
 */
#include "combat/WeaponViewElite.h"

void WeaponViewElite::PlayFire(float seconds) {
    const auto& clip = m_leftFire ? _fireClip : _secondFireClip;
    m_leftFire = !m_leftFire;
    PlayFireClip(clip, seconds);
}
