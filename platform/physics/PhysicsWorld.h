#pragma once
// The physics of one world: the registered colliders in a Bullet collision world (broad phase and
// the narrow phase of sweeps and contacts), the rigid bodies, trigger pairs and the fixed step.
// Made on first use in the current world and owned by it as a WorldSystem. Internal to
// platform/physics: game code goes through Physics, Collider and Rigidbody.
//
// Poses: a collider reads its transform's world pose when it registers and again only after that
// transform or an ancestor changed (the transforms queue themselves, see Transform's pose
// followers) or its shape did; each query first brings just those up to date.
// Triggers: the broad phase keeps the pairs of overlapping bounds that involve a trigger; each
// fixed step tests exactly only the pairs whose layers meet (the layer matrix), that aren't under
// one rigid body, and where a script on either side (on the collider's object or its rigid body's
// object) overrides a trigger hook. Who listens and which body carries a collider is cached per
// collider and looked up again when listening scripts, rigid bodies or the followed hierarchy
// change.
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class btDbvtBroadphase;
class btOverlappingPairCache;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCollisionWorld;
class btBvhTriangleMeshShape;

namespace engine {
class Script;
}

namespace physics {

class Rigidbody;
struct ColliderEntry;
struct SyncSlot;
struct BuiltMesh;

class PhysicsWorld final : public engine::WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current world's physics, added to it on first use; throws without a current world.
    static PhysicsWorld& Get();
    // The current world's physics if it was made; null otherwise.
    static PhysicsWorld* Find();

    void FixedStep() override;

    // Colliders and bodies, from their OnEnable/OnDisable.
    void Register(Collider* collider);
    // A collider that goes off keeps its entry (its shape and room) parked here, so turning it on
    // again allocates nothing; the entry goes when the collider is destroyed.
    void Unregister(Collider* collider);
    void ForgetParked(Collider* collider);
    void MarkDirty(Collider* collider);
    void TriggerFlagChanged(Collider* collider);
    void RegisterBody(Rigidbody* body);
    void UnregisterBody(Rigidbody* body);
    // A rigid body was made or removed: what carries which collider is looked up again.
    void BodiesChanged() { ++m_bodiesVersion; }

    // The layer matrix: whether colliders of these layers make trigger contacts. Layers 0..31.
    bool LayersMeet(int32_t a, int32_t b) const { return (m_layerMeets[a] >> b) & 1u; }
    void SetLayersMeet(int32_t a, int32_t b, bool meet);

    // World-space bounds of a registered collider, synchronised first.
    Bounds BoundsOf(Collider* collider);

    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
    int32_t RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> buffer, float maxDistance, LayerMask mask,
                            QueryTriggerInteraction triggers);
    void RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers,
                    std::vector<RaycastHit>& out);
    bool SphereCast(const Ray& ray, float radius, RaycastHit* hit, float maxDistance, LayerMask mask,
                    QueryTriggerInteraction triggers);
    void OverlapSphere(const glm::vec3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out);
    // A capsule (cap centres a and b) swept by motion: the first collider it meets that faces the
    // motion, so a capsule resting on a floor slides along it. Colliders under `ignore` (that
    // transform and its descendants) are not seen. The hit's distance is along the motion.
    bool CapsuleSweep(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec3& motion, LayerMask mask,
                      QueryTriggerInteraction triggers, const engine::Transform* ignore, RaycastHit* hit);
    // The way out of the deepest overlap of that capsule with solid colliders (not triggers, not
    // under `ignore`): the push, zero when it overlaps nothing.
    glm::vec3 CapsulePushOut(const glm::vec3& a, const glm::vec3& b, float radius, LayerMask mask,
                             const engine::Transform* ignore);

    glm::vec3 Gravity() const { return m_gravity; }
    void SetGravity(const glm::vec3& gravity) { m_gravity = gravity; }

    void AddAfterStepCallback(engine::Script* owner, std::function<void()> callback);
    void RemoveAfterStepCallbacks(engine::Script* owner);

    // Logs a physics error once, and again only when a different one comes, so a script that
    // repeats a bad call every frame doesn't flood the log. Works without a current world too.
    static void ReportError(const std::string& message);

    static constexpr size_t kMaxAfterStepCallbacks = 1024;

    // Colliders currently registered (tests and benchmarks).
    size_t ColliderCount() const { return m_entries.size(); }
    // Entries kept for colliders that are off (tests).
    size_t ParkedColliderCount() const { return m_parked.size(); }
    // Exact contact tests of trigger pairs in the last fixed step (tests and benchmarks).
    size_t LastStepContactTests() const { return m_lastStepTests; }
    // Triangle meshes built and in use; colliders of one mesh share one.
    size_t MeshShapeCount() const;

private:
    struct TriggerPair {
        ColliderEntry* a = nullptr;  // the trigger (of two triggers, the older)
        ColliderEntry* b = nullptr;
        uint32_t lastSeenStep = 0;
    };
    struct TriggerEvent {
        enum class Kind : uint8_t { Enter, Stay, Exit } kind;
        engine::Ref<Collider> a;
        engine::Ref<Collider> b;
        uint32_t aSerial = 0;
        uint32_t bSerial = 0;
    };
    static bool InPairOrder(const TriggerEvent& x, const TriggerEvent& y);
    struct AfterStepCallback {
        engine::Ref<engine::Script> owner;
        std::shared_ptr<std::function<void()>> callback;  // shared, so a call survives the list growing
    };

    // Brings the colliders whose transforms changed (and those with changed shapes) up to date.
    void SyncPending();
    void MarkPendingUnder(const engine::GameObject& go);
    void MarkPending(ColliderEntry& entry);
    void SyncEntry(ColliderEntry& entry, bool force);
    // Looks up again, for every collider, its rigid body and who listens to its triggers, when
    // any of those may have changed since the last look.
    void RefreshOwnersIfStale();
    void CacheOwners(ColliderEntry& entry) const;
    void AddToBullet(ColliderEntry& entry);
    void Park(std::unique_ptr<ColliderEntry> entry, bool shapeStale);
    std::unique_ptr<ColliderEntry> TakeParked(Collider* collider);
    void ApplyPose(ColliderEntry& entry, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
    void RebuildShape(ColliderEntry& entry);
    std::shared_ptr<BuiltMesh> MeshFor(const std::shared_ptr<const TriangleMesh>& mesh, const std::string& owner);

    void StepBodies(float dt);
    void MoveBody(Rigidbody& body, const glm::vec3& delta);
    void ResolvePenetration(Rigidbody& body);
    void FindTriggerPairs();
    void DeliverTriggerEvents();
    void RunAfterStepCallbacks();
    bool Touching(ColliderEntry& a, ColliderEntry& b);
    void AddEvent(TriggerEvent::Kind kind, const TriggerPair& pair);
    void RemovePairAt(size_t index);
    std::vector<TriggerEvent> TakePairsOf(ColliderEntry* entry);
    void DeliverExits(const std::vector<TriggerEvent>& exits);
    static void Deliver(TriggerEvent::Kind kind, Collider* self, Collider* other);

    bool Accepts(const ColliderEntry& entry, LayerMask mask, QueryTriggerInteraction triggers) const;

    std::unique_ptr<btCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btOverlappingPairCache> m_pairCache;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btCollisionWorld> m_world;

    std::vector<std::unique_ptr<ColliderEntry>> m_entries;  // index kept in each entry
    std::vector<SyncSlot> m_sync;                           // one per entry, at the same index
    std::vector<ColliderEntry*> m_pending;                  // to sync before the next query
    std::vector<engine::Transform*> m_changedPoses;         // scratch of SyncPending
    std::vector<Rigidbody*> m_bodies;
    std::unordered_map<const TriangleMesh*, std::weak_ptr<BuiltMesh>> m_meshes;
    std::vector<TriggerPair> m_pairs;
    std::unordered_map<uint64_t, size_t> m_pairIndex;  // serials of a and b -> index in m_pairs
    std::unordered_map<const engine::GameObject*, ColliderEntry*> m_byObject;  // first of each object's colliders
    using ObjectNode = std::unordered_map<const engine::GameObject*, ColliderEntry*>::node_type;
    std::vector<ObjectNode> m_spareObjectNodes;  // taken out of m_byObject, for the next object
    std::vector<std::unique_ptr<ColliderEntry>> m_parked;  // index kept in each entry
    std::vector<TriggerEvent> m_events;
    std::vector<AfterStepCallback> m_afterStep;
    std::string m_lastError;
    uint32_t m_nextSerial = 1;
    uint32_t m_queryStamp = 0;
    uint32_t m_step = 0;
    size_t m_lastStepTests = 0;
    glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
    engine::World* m_owner = nullptr;
    std::array<uint32_t, 32> m_layerMeets;
    // What the cached owners of the colliders were looked up against.
    uint64_t m_bodiesVersion = 1;
    uint64_t m_ownersBodiesVersion = 0;
    uint64_t m_ownersListenerVersion = 0;
    uint64_t m_ownersHierarchyVersion = 0;
};

}  // namespace physics
