/*
 * Static front to the current PhysicsWorld: queries, gravity, the layer matrix and step callbacks
 * are handed on to it, and no state is kept here. Ray queries pass through as given, while
 * CapsuleCast and Linecast first turn their arguments into the form the world takes and return
 * false when there is no usable length. Hits carry a weak collider handle, which the RaycastHit
 * getters resolve at each call.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

namespace physics {

glm::vec3 Ray::GetPoint(float distance) const {
    // Dividing by the length makes distance count world units whatever the direction's length:
    // direction (0, 0, 2) and distance 3 give origin + (0, 0, 3). A near-zero direction gives the
    // origin instead of a division by zero.
    const float len = glm::length(direction);
    return len > 1e-12f ? origin + direction * (distance / len) : origin;
}

engine::Transform* RaycastHit::GetTransform() const {
    Collider* c = collider.Get();
    return c ? c->GetTransform() : nullptr;
}

engine::GameObject* RaycastHit::GetGameObject() const {
    Collider* c = collider.Get();
    return c ? c->GetGameObject() : nullptr;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().Raycast(ray, &hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    // The null hit asks only whether something is met.
    return PhysicsWorld::Get().Raycast(ray, nullptr, maxDistance, mask, triggers);
}

int32_t Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> buffer, float maxDistance, LayerMask mask,
                                 QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().RaycastNonAlloc(ray, buffer, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    PhysicsWorld::Get().RaycastAll(ray, maxDistance, mask, triggers, out);
    return out;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().SphereCast(ray, radius, &hit, maxDistance, mask, triggers);
}

bool Physics::CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius, const glm::vec3& direction,
                          RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    const float len = glm::length(direction);
    // The negated comparisons also turn away NaN. maxDistance must be finite because it is
    // multiplied into the sweep vector. On this return hit is left untouched.
    if (!std::isfinite(len) || !(len > 1e-12f) || !std::isfinite(maxDistance) || !(maxDistance > 0.0f)) return false;
    // The world takes one motion vector, so direction (0, 0, 2) with maxDistance 10 becomes (0, 0,
    // 10). The nullptr stands where CharacterController passes its own transform; here no object
    // is left out.
    return PhysicsWorld::Get().CapsuleSweep(point1, point2, radius, direction / len * maxDistance, mask, triggers,
                                            nullptr, &hit);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    PhysicsWorld::Get().OverlapSphere(center, radius, mask, triggers, out);
    return out;
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, LayerMask mask,
                       QueryTriggerInteraction triggers) {
    const glm::vec3 delta = end - start;
    const float length = glm::length(delta);
    // Ends that coincide give no direction to cast along; the negated test also catches a NaN
    // length.
    if (!(length > 1e-9f)) return false;
    // From (0, 0, 0) to (0, 3, 4) this casts along (0, 0.6, 0.8) for 5, so the ray stops at end.
    return PhysicsWorld::Get().Raycast(Ray{start, delta / length}, &hit, length, mask, triggers);
}

glm::vec3 Physics::Gravity() { return PhysicsWorld::Get().Gravity(); }

void Physics::SetGravity(const glm::vec3& gravity) {
    // Refused without a log line, unlike a bad layer pair; the old gravity stays.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) return;
    PhysicsWorld::Get().SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        PhysicsWorld::ReportError("The layer pair " + std::to_string(layer1) + " and " + std::to_string(layer2) +
                                  " is not two layers of 0..31; the layer matrix is kept");
        return;
    }
    // The world is told which pairs meet, the reverse of ignore, hence the negation here and in
    // the getter.
    PhysicsWorld::Get().SetLayersMeet(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return true;
    return !PhysicsWorld::Get().LayersMeet(layer1, layer2);
}

void Physics::AddAfterStepCallback(engine::Script* owner, std::function<void()> callback) {
    PhysicsWorld::Get().AddAfterStepCallback(owner, std::move(callback));
}

void Physics::RemoveAfterStepCallbacks(engine::Script* owner) {
    // Find rather than Get, as removal has nothing to do when there is no world.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->RemoveAfterStepCallbacks(owner);
}

}  // namespace physics
