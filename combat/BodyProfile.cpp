/*
 * AddForce stores the push of a hit and ApplyForce later hands it to the ragdoll body, so a second
 * hit replaces the first instead of adding to it. Empty references are skipped throughout.
 */
#include "combat/BodyProfile.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

void BodyProfile::AddForce(float multiplier, const glm::vec3& direction) {
    if (!_rigidBody) return;
    TimeToAddedForce = engine::Time::time();
    glm::vec3 force = direction * kForcePerMultiplier * multiplier;
    const float length = glm::length(force);
    if (!std::isfinite(length)) {
        force = glm::vec3(0.0f);  // a broken direction pushes nothing rather than poisoning the ragdoll
    } else if (length > kMaxTargetForce) {
        // Shortens the push but keeps its direction: a unit direction with multiplier 0.5 is 125
        // long and is scaled by 0.8 to 100, while multiplier 0.2 stays at 50.
        force *= kMaxTargetForce / length;
    }
    TargetForce = force;
}

void BodyProfile::ApplyForce() { ApplyForce(TargetForce); }

void BodyProfile::ApplyForce(const glm::vec3& force) {
    if (physics::Rigidbody* body = _rigidBody.Get()) body->AddForce(force, physics::ForceMode::Impulse);
}

void BodyProfile::ChangeRigidbodyKinematic(bool isKinematic) {
    if (physics::Rigidbody* body = _rigidBody.Get()) body->SetIsKinematic(isKinematic);
}

void BodyProfile::ChangeCollidersActivatons(bool activation) {
    for (const engine::Ref<physics::Collider>& collider : _colliders) {
        if (physics::Collider* c = collider.Get()) c->SetEnabled(activation);
    }
}
