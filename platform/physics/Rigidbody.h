#pragma once
// A simple rigid body: a kinematic one is moved by its transform only; a dynamic one falls with
// gravity, takes forces and impulses, and is moved by the physics step (no contact response
// beyond stopping at static colliders). Freezing rotation keeps its rotation as set.
#include "platform/engine/Component.h"

#include <glm/glm.hpp>

namespace physics {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public engine::Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return m_mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool gravity) { m_useGravity = gravity; }
    bool FreezeRotation() const { return m_freezeRotation; }
    void SetFreezeRotation(bool freeze) { m_freezeRotation = freeze; }

    glm::vec3 Velocity() const { return m_velocity; }
    void SetVelocity(const glm::vec3& v) { m_velocity = v; }
    glm::vec3 AngularVelocity() const { return m_angularVelocity; }
    void SetAngularVelocity(const glm::vec3& w) { m_angularVelocity = w; }

    // Applied in the next physics step: Force and Acceleration over the step's time, Impulse and
    // VelocityChange at once (Force and Impulse divided by the mass). Ignored by a kinematic body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Total force and impulse asked of this body since it was created, in any mode, kinematic or
    // not (for tests of pushes).
    glm::vec3 AccumulatedImpulse() const { return m_accumulatedImpulse; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    float m_mass = 1.0f;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    bool m_freezeRotation = false;
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
    glm::vec3 m_pendingForce{0.0f};           // as an acceleration
    glm::vec3 m_pendingVelocityChange{0.0f};
    glm::vec3 m_accumulatedImpulse{0.0f};
    bool m_registered = false;  // in the physics world's list of bodies
};

}  // namespace physics
