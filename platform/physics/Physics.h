#pragma once
// Queries against the colliders of the current world. Every query sees only enabled colliders on
// active objects whose layer is in the mask; triggers are seen only when asked for. Colliders
// follow their transforms: a query sees positions as they are at the call. A ray or a swept
// sphere that starts inside a box, sphere or capsule doesn't see it, and rays pass through the
// back faces of triangle meshes. Rays longer than a million metres are cut there. Without a
// current world every query throws std::logic_error.
#include "platform/engine/Object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace engine {
class Transform;
class GameObject;
class Script;
}

namespace physics {

class Collider;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // need not be normalised; queries normalise it
    glm::vec3 GetPoint(float distance) const;
};

// One hit. The collider is a weak handle: a stale entry of a caller's buffer reads as null once
// its collider is gone.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    int32_t triangleIndex = -1;
    glm::vec2 textureCoord{0.0f};
    engine::Ref<Collider> collider;

    Collider* GetCollider() const { return collider.Get(); }
    engine::Transform* GetTransform() const;      // the collider's transform, or nullptr
    engine::GameObject* GetGameObject() const;    // the collider's object, or nullptr
};

// Layers 0..31 as bits.
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int32_t layer) { return (layer >= 0 && layer < 32) ? (1u << layer) : 0u; }

enum class QueryTriggerInteraction { Ignore, Collide };

class Physics {
public:
    // Nearest hit along the ray within maxDistance.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const Ray& ray, float maxDistance, LayerMask mask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every collider the ray crosses (one hit each, its first entry point), in no particular
    // order, written into the caller's buffer; at most buffer.size() are reported and entries
    // past the returned count keep what they held. Does not allocate in steady state.
    static int32_t RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> buffer, float maxDistance,
                                   LayerMask mask = kAllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // A sphere swept along the ray; the hit is the first collider it touches.
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance,
                           LayerMask mask = kAllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // A capsule with cap centres point1 and point2 swept along direction; the first collider it
    // touches that faces the sweep.
    static bool CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius, const glm::vec3& direction,
                            RaycastHit& hit, float maxDistance, LayerMask mask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, LayerMask mask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Whether anything lies on the segment from start to end.
    static bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, LayerMask mask = kAllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);

    // The layer matrix: colliders of two layers whose pair is ignored make no trigger contacts
    // (queries still see them, by their masks). Every pair meets until the game turns it off,
    // for the current world. A layer outside 0..31 is logged and the call ignored; asking about
    // one answers true.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);

    // The physics step runs in each fixed step after the scripts' FixedUpdate: rigid bodies move,
    // then trigger pairs are found, then OnTriggerEnter/Stay/Exit go to the scripts on both
    // objects that override them (an exit caused by disabling, deactivating or destroying one side
    // is delivered at once, to the side's scripts that are still active and enabled). A pair is
    // only followed while a script on either side overrides a trigger hook, so a listener added
    // to an object already inside a trigger hears an enter at the next step. Last come the callbacks
    // added here: each runs once per fixed step, after the trigger callbacks, while its owner is
    // active and enabled, and is dropped with its owner.
    static void AddAfterStepCallback(engine::Script* owner, std::function<void()> callback);
    static void RemoveAfterStepCallbacks(engine::Script* owner);
};

}  // namespace physics
