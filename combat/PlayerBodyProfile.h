#pragma once
// A body part of a player's character, bound to the player's network body; turns a hit of the
// local player's shot into the damage request for its owner.
#include "combat/BodyProfile.h"
#include "platform/engine/Object.h"

class PlayerNetwork;
class ShootData;

class PlayerBodyProfile : public BodyProfile {
public:
    ::PlayerNetwork* PlayerNetwork() const { return m_playerNetwork.Get(); }
    void SetPlayerNetwork(engine::Ref<::PlayerNetwork> playerNetwork) { m_playerNetwork = std::move(playerNetwork); }

    // Binds the part to the avatar and takes its player id.
    void InitPlayerNetwork(::PlayerNetwork* playerNetwork);
    // Nothing for an unbound part, a dead or an invulnerable owner. Otherwise stores the ragdoll
    // push (the weapon's multiplier, the first pellet's direction) and asks the owner's network
    // body to damage it with the weapon's unique id (-1 without a weapon), this part and the
    // shooter.
    void Damage(const ShootData& shootData);

private:
    engine::Ref<::PlayerNetwork> m_playerNetwork;
};
