#pragma once
// The record of one body part of a character (a player's or a bot's): whose it is, which part,
// its colliders and ragdoll body, and the push of the last hit, applied when the character dies.
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "platform/engine/Object.h"

class AimAssistTarget;

namespace physics {
class Collider;
class Rigidbody;
}  // namespace physics

class BodyProfile {
public:
    // The longest push a hit stores.
    static constexpr float kMaxTargetForce = 100.0f;
    // Push per unit of a weapon's ragdoll multiplier.
    static constexpr float kForcePerMultiplier = 250.0f;

    BodyProfile() = default;
    virtual ~BodyProfile() = default;
    BodyProfile(const BodyProfile&) = default;
    BodyProfile& operator=(const BodyProfile&) = default;

    // Room player id (or bot id) of the owner.
    int32_t PlayerId = 0;

    const engine::Ref<::AimAssistTarget>& AimAssistTarget() const { return _aimAssistTarget; }
    void SetAimAssistTarget(engine::Ref<::AimAssistTarget> target) { _aimAssistTarget = std::move(target); }
    BodyParts BodyPart() const { return _bodyPart; }
    void SetBodyPart(BodyParts part) { _bodyPart = part; }
    const std::vector<engine::Ref<physics::Collider>>& Colliders() const { return _colliders; }
    void SetColliders(std::vector<engine::Ref<physics::Collider>> colliders) { _colliders = std::move(colliders); }
    physics::Rigidbody* Rigidbody() const { return _rigidBody.Get(); }
    void SetRigidbody(engine::Ref<physics::Rigidbody> body) { _rigidBody = std::move(body); }

    // With a ragdoll body: remembers the game time and a push of direction x 250 x multiplier,
    // at most 100 long. Without one nothing is stored.
    void AddForce(float multiplier, const glm::vec3& direction);
    // With a ragdoll body: pushes it with the stored push, or the given one, as an impulse.
    void ApplyForce();
    void ApplyForce(const glm::vec3& force);
    // With a ragdoll body: true lets the animation move it, false the physics.
    void ChangeRigidbodyKinematic(bool isKinematic);
    // Turns every collider of the part on or off.
    void ChangeCollidersActivatons(bool activation);

private:
    engine::Ref<::AimAssistTarget> _aimAssistTarget;
    BodyParts _bodyPart = BodyParts::None;
    std::vector<engine::Ref<physics::Collider>> _colliders;
    engine::Ref<physics::Rigidbody> _rigidBody;

public:
    float TimeToAddedForce = 0.0f;
    glm::vec3 TargetForce{0.0f};
};
