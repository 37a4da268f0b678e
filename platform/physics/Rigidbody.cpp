/*
 * Keeps a body's mass and pending pushes and lists the body with the physics world. AddForce moves
 * nothing itself: it adds to two sums, an acceleration and a change of velocity, both with the
 * mass already divided out. OnEnable registers the body; OnDisable, OnDestroy and the destructor
 * each unregister it.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

namespace physics {

void Rigidbody::SetMass(float mass) {
    // Written as !(mass > 0) so that NaN is refused too; AddForce divides by the mass.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        PhysicsWorld::ReportError("Rigid body on '" + GetGameObject()->Name() + "': mass " + std::to_string(mass) +
                         " must be a positive number; kept " + std::to_string(m_mass));
        return;
    }
    m_mass = mass;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    m_isKinematic = kinematic;
    if (kinematic) {
        // Pushes still waiting would otherwise stay in the sums until the body is dynamic again.
        m_pendingForce = glm::vec3(0.0f);
        m_pendingVelocityChange = glm::vec3(0.0f);
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) {
        PhysicsWorld::ReportError("Rigid body on '" + GetGameObject()->Name() + "': a force that is not finite was dropped");
        return;
    }
    // Added before the kinematic check and undivided: a Force of 10 on mass 2 adds 10 here but 5
    // to m_pendingForce.
    m_accumulatedImpulse += force;
    if (m_isKinematic) return;
    switch (mode) {
        case ForceMode::Force: m_pendingForce += force / m_mass; break;
        case ForceMode::Acceleration: m_pendingForce += force; break;
        case ForceMode::Impulse: m_pendingVelocityChange += force / m_mass; break;
        case ForceMode::VelocityChange: m_pendingVelocityChange += force; break;
    }
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().RegisterBody(this); }

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->UnregisterBody(this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

// A new body may carry colliders below it from now on, and a removed one no longer does.
Rigidbody::Rigidbody() {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->BodiesChanged();
}

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* world = PhysicsWorld::Find()) {
        world->UnregisterBody(this);
        world->BodiesChanged();
    }
}

}  // namespace physics
