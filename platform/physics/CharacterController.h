#pragma once
// A walking capsule that moves with collision: Move sweeps it through the solid colliders, slides
// along what it meets, climbs steps up to the step offset and reports which sides it touched.
// The capsule stands upright on its object's position plus the centre; its height includes both
// caps. It carries a trigger capsule collider on its object (added when missing), so it takes
// part in trigger contacts (ladders, water, zones) while shots and other controllers pass
// through it. Colliders on its own object and its descendants (hit boxes) never block it.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/physics/Physics.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace physics {

class CapsuleCollider;

// Sides the last move touched, as bits.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags f) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(f)) != 0;
}

class CharacterController final : public engine::Component {
public:
    // Moves by motion (world units, this call), colliding. A motion that is not finite is logged
    // and ignored.
    CollisionFlags Move(const glm::vec3& motion);

    // The last move touched ground below.
    bool IsGrounded() const { return HasFlag(m_flags, CollisionFlags::Below); }
    CollisionFlags GetCollisionFlags() const { return m_flags; }
    // What the last move achieved, per second of that frame.
    glm::vec3 Velocity() const { return m_velocity; }

    float Height() const { return m_height; }
    void SetHeight(float h);
    float Radius() const { return m_radius; }
    void SetRadius(float r);
    glm::vec3 Center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    float StepOffset() const { return m_stepOffset; }
    void SetStepOffset(float s);
    // Steepest ground that counts as below, degrees.
    float SlopeLimit() const { return m_slopeLimit; }
    void SetSlopeLimit(float degrees);
    LayerMask CollisionMask() const { return m_mask; }
    void SetCollisionMask(LayerMask mask) { m_mask = mask; }

protected:
    void Awake() override;

private:
    struct Capsule {
        glm::vec3 a;  // lower cap centre
        glm::vec3 b;  // upper cap centre
    };
    Capsule CapsuleAt(const glm::vec3& position) const;
    // Sweeps from position by motion; returns how far it got and the hit, if any.
    bool Sweep(const glm::vec3& position, const glm::vec3& motion, RaycastHit& hit) const;
    void PushOut();
    bool StandsOnEdge(const RaycastHit& hit, float feet) const;
    void SyncCollider();
    static bool Finite(float v);

    float m_height = 2.0f;
    float m_radius = 0.5f;
    glm::vec3 m_center{0.0f, 1.0f, 0.0f};
    float m_stepOffset = 0.3f;
    float m_slopeLimit = 45.0f;
    LayerMask m_mask = kAllLayers;
    CollisionFlags m_flags = CollisionFlags::None;
    glm::vec3 m_velocity{0.0f};
    engine::Ref<CapsuleCollider> m_collider;
};

}  // namespace physics
