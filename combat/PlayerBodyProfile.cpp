/*
 * Ties a body part to a player's network object and passes hits on to it. InitPlayerNetwork has to
 * run before Damage has any effect; Damage then checks the owner's state, records the push and
 * sends the damage request.
 */
#include "combat/PlayerBodyProfile.h"

#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "core/events/ShootData.h"
#include "match/PlayerStats.h"
#include "network/PlayerNetwork.h"

void PlayerBodyProfile::InitPlayerNetwork(::PlayerNetwork* playerNetwork) {
    m_playerNetwork = playerNetwork;
    // A null argument clears the binding but leaves the PlayerId taken earlier.
    if (playerNetwork != nullptr) PlayerId = playerNetwork->PlayerID();
}

void PlayerBodyProfile::Damage(const ShootData& shootData) {
    ::PlayerNetwork* owner = m_playerNetwork.Get();
    if (owner == nullptr) return;  // a character not yet given to an avatar takes no hits
    const PlayerStats* stats = owner->Stats();
    if ((stats != nullptr && stats->IsDead()) || owner->IlvulOn()) return;

    const auto& weapon = shootData.Weapon();
    if (!shootData.Directions().empty()) {
        // Stays 0 when the weapon, its catalog entry or its definition is missing; AddForce is
        // still called, with no strength.
        float multiplier = 0.0f;
        if (weapon && weapon->CatalogWeapon() && weapon->CatalogWeapon()->WeaponData) {
            multiplier = weapon->CatalogWeapon()->WeaponData->RagdollForceMultiplier();
        }
        AddForce(multiplier, shootData.Directions().front());
    }
    const int64_t uniqueId = weapon ? weapon->UniqueId() : -1;
    // None (-1) travels as the byte 255.
    owner->DamagePlayer(uniqueId, static_cast<uint8_t>(static_cast<int32_t>(BodyPart())), shootData.ShooterID());
}
