#include "platform/physics/CharacterController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace physics {
namespace {

// Gap kept to what the capsule stopped at, so the next sweep doesn't start in contact.
constexpr float kSkin = 0.005f;
constexpr int kSlides = 4;
constexpr float kTiny = 1e-6f;

}  // namespace

bool CharacterController::Finite(float v) { return std::isfinite(v); }

void CharacterController::Awake() {
    CapsuleCollider* capsule = GetGameObject()->GetComponent<CapsuleCollider>();
    if (!capsule) capsule = GetGameObject()->AddComponent<CapsuleCollider>();
    capsule->SetIsTrigger(true);
    m_collider = capsule;
    SyncCollider();
}

void CharacterController::SyncCollider() {
    CapsuleCollider* capsule = m_collider.Get();
    if (!capsule) return;
    capsule->SetDirection(1);
    capsule->SetRadius(m_radius);
    capsule->SetHeight(m_height);
    capsule->SetCenter(m_center);
}

void CharacterController::SetHeight(float h) {
    if (!Finite(h) || h < 0.0f) {
        PhysicsWorld::ReportError("Character controller on '" + GetGameObject()->Name() + "': height must be a finite number of 0 or more");
        return;
    }
    m_height = h;
    SyncCollider();
}

void CharacterController::SetRadius(float r) {
    if (!Finite(r) || r <= 0.0f) {
        PhysicsWorld::ReportError("Character controller on '" + GetGameObject()->Name() + "': radius must be a finite number above 0");
        return;
    }
    m_radius = r;
    SyncCollider();
}

void CharacterController::SetCenter(const glm::vec3& c) {
    if (!Finite(c.x) || !Finite(c.y) || !Finite(c.z)) {
        PhysicsWorld::ReportError("Character controller on '" + GetGameObject()->Name() + "': centre must be finite");
        return;
    }
    m_center = c;
    SyncCollider();
}

void CharacterController::SetStepOffset(float s) {
    if (Finite(s)) m_stepOffset = std::max(0.0f, s);
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (Finite(degrees)) m_slopeLimit = std::clamp(degrees, 0.0f, 180.0f);
}

CharacterController::Capsule CharacterController::CapsuleAt(const glm::vec3& position) const {
    // A capsule shorter than its diameter is a sphere.
    const float half = std::max(0.0f, m_height * 0.5f - m_radius);
    const glm::vec3 c = position + m_center;
    return {c - glm::vec3(0.0f, half, 0.0f), c + glm::vec3(0.0f, half, 0.0f)};
}

bool CharacterController::Sweep(const glm::vec3& position, const glm::vec3& motion, RaycastHit& hit) const {
    const Capsule cap = CapsuleAt(position);
    return PhysicsWorld::Get().CapsuleSweep(cap.a, cap.b, m_radius, motion, m_mask, QueryTriggerInteraction::Ignore,
                                            GetTransform(), &hit);
}

void CharacterController::PushOut() {
    engine::Transform* t = GetTransform();
    for (int pass = 0; pass < 4; ++pass) {
        const Capsule cap = CapsuleAt(t->Position());
        const glm::vec3 push = PhysicsWorld::Get().CapsulePushOut(cap.a, cap.b, m_radius, m_mask, t);
        const float depth = glm::length(push);
        if (depth < kTiny) return;
        t->SetPosition(t->Position() + push * ((depth + kSkin) / depth));
    }
}

bool CharacterController::StandsOnEdge(const RaycastHit& hit, float feet) const {
    // The rounded bottom meets an edge with a slanted normal; what counts is the face beside the
    // contact, a little into the surface, and that the edge is no higher than a step above where
    // the move began.
    if (hit.point.y - feet > m_stepOffset + 0.01f) return false;
    glm::vec3 inward(-hit.normal.x, 0.0f, -hit.normal.z);
    const float len = glm::length(inward);
    if (len < kTiny) return false;
    inward /= len;
    const glm::vec3 from = hit.point + inward * 0.01f + glm::vec3(0.0f, 0.05f, 0.0f);
    RaycastHit below;
    if (!Physics::Raycast(Ray{from, glm::vec3(0.0f, -1.0f, 0.0f)}, below, 0.1f, m_mask)) return false;
    return below.normal.y > std::cos(glm::radians(m_slopeLimit));
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!Finite(motion.x) || !Finite(motion.y) || !Finite(motion.z)) {
        PhysicsWorld::ReportError("Character controller on '" + GetGameObject()->Name() + "': a move that is not finite is ignored");
        return m_flags;
    }
    engine::Transform* t = GetTransform();
    const glm::vec3 start = t->Position();
    PushOut();
    glm::vec3 pos = t->Position();
    const float feet = pos.y;
    CollisionFlags flags = CollisionFlags::None;
    const float walkable = std::cos(glm::radians(m_slopeLimit));
    RaycastHit hit;

    // Moves from pos by delta, stopping a skin short of what it meets; true when it met something.
    auto advance = [&](const glm::vec3& delta, float& travelled) {
        const float len = glm::length(delta);
        travelled = 0.0f;
        if (len < kTiny) return false;
        const bool met = Sweep(pos, delta, hit);
        travelled = met ? std::max(0.0f, hit.distance - kSkin) : len;
        pos += delta * (travelled / len);
        return met;
    };

    const glm::vec3 horizontal(motion.x, 0.0f, motion.z);
    const bool walking = glm::length(horizontal) > kTiny;
    // 1. Up: the rising part of the motion, plus the step offset when walking on the ground.
    const float rise = std::max(0.0f, motion.y);
    const float step = (walking && IsGrounded()) ? m_stepOffset : 0.0f;
    float raised = 0.0f;
    if (rise + step > kTiny) {
        if (advance(glm::vec3(0.0f, rise + step, 0.0f), raised) && raised < rise) flags = flags | CollisionFlags::Above;
    }
    const float stepRaised = std::max(0.0f, raised - rise);

    // 2. Across, sliding along what it meets.
    glm::vec3 remaining = horizontal;
    for (int i = 0; i < kSlides && glm::length(remaining) > kTiny; ++i) {
        float travelled = 0.0f;
        const float len = glm::length(remaining);
        if (!advance(remaining, travelled)) break;
        flags = flags | (hit.normal.y > walkable ? CollisionFlags::Below : CollisionFlags::Sides);
        remaining *= 1.0f - travelled / len;
        remaining -= hit.normal * glm::dot(remaining, hit.normal);
        // Sliding never lifts the capsule above a step it could not climb.
        if (hit.normal.y < walkable) remaining.y = std::min(remaining.y, 0.0f);
    }

    // 3. Down: back over the step, plus the falling part of the motion.
    glm::vec3 down(0.0f, -(stepRaised + std::max(0.0f, -motion.y)), 0.0f);
    for (int i = 0; i < kSlides && glm::length(down) > kTiny; ++i) {
        float travelled = 0.0f;
        const float len = glm::length(down);
        if (!advance(down, travelled)) break;
        if (hit.normal.y > walkable || (hit.normal.y > 0.0f && StandsOnEdge(hit, feet))) {
            flags = flags | CollisionFlags::Below;
            break;
        }
        // Too steep to stand on: slide down along it.
        flags = flags | CollisionFlags::Sides;
        down *= 1.0f - travelled / len;
        down -= hit.normal * glm::dot(down, hit.normal);
    }

    t->SetPosition(pos);
    m_flags = flags;
    const float dt = engine::Time::deltaTime();
    m_velocity = dt > 0.0f ? (pos - start) / dt : glm::vec3(0.0f);
    return flags;
}

}  // namespace physics
