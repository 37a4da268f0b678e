#pragma once
// The parts of a character model that its avatar reaches: the bomb on its back, the holder of
// the third-person weapon models, and the profiles of its body parts.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class ObjectProfile;
class PlayerNetwork;

class CharacterProps final : public engine::Component {
public:
    engine::Ref<engine::Transform> rootBone;
    // Shown on other players' avatars while they carry the bomb.
    engine::Ref<engine::GameObject> C4Backpack;
    // The object that holds the third-person weapon models (and their audio source).
    engine::Ref<engine::GameObject> thirdPersonWeapons;
    engine::Ref<engine::GameObject> KnifeTPWeaponView;
    std::vector<engine::Ref<ObjectProfile>> PlayerBodyProfileArray;

    // Binds the Player record of every body-part profile to the avatar.
    void InitPlayerNetwork(PlayerNetwork* playerNetwork);
    // Turns the colliders of every body part on or off.
    void ChangeBodyColliderActivatons(bool activation);
};
