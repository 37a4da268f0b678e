/*
 * Both methods walk the body-part profiles and pass a single call on to the Player record of each,
 * skipping entries whose reference is empty.
 */
#include "combat/CharacterProps.h"

#include "combat/ObjectProfile.h"

void CharacterProps::InitPlayerNetwork(PlayerNetwork* playerNetwork) {
    for (const engine::Ref<ObjectProfile>& profile : PlayerBodyProfileArray) {
        if (ObjectProfile* p = profile.Get()) p->Player.InitPlayerNetwork(playerNetwork);
    }
}

void CharacterProps::ChangeBodyColliderActivatons(bool activation) {
    for (const engine::Ref<ObjectProfile>& profile : PlayerBodyProfileArray) {
        if (ObjectProfile* p = profile.Get()) p->Player.ChangeCollidersActivatons(activation);
    }
}
