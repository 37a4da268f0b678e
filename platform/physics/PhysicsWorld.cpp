/*
 * Keeps a Bullet collision world in step with the engine's colliders and answers ray, sweep and
 * overlap queries on it. Transform and shape changes are only queued; the queries and the fixed
 * step call SyncPending first, so results match the current poses. FixedStep refreshes owners,
 * moves the rigid bodies with its own sweep-and-slide code, finds touching trigger pairs, then
 * delivers their events and runs the after-step callbacks. Colliders that leave are parked with
 * their Bullet shape for cheap reuse. Script hooks may change the world while they run, so the
 * loops around them work by index or through weak references.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/HookGuard.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorldLocal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeMath.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace physics {

// A registered collider: its Bullet object and the world-space shape of the last sync.
struct ColliderEntry {
    Collider* collider = nullptr;
    // Handed out afresh by each Register, so a collider that is switched off and on again counts
    // as the newest. It decides roles and event order, and forms half of a pair's key, so it must
    // not change while the entry is in a pair.
    uint32_t serial = 0;
    // The entry's place in m_entries and, at the same number, in m_sync. While the entry is parked
    // it is the place in m_parked instead.
    size_t index = 0;
    bool trigger = false;
    bool inBullet = false;  // has a valid shape and takes part in the broad phase
    Rigidbody* body = nullptr;  // the registered body carrying it (cached, see RefreshOwnersIfStale)
    uint8_t hooks = 0;          // trigger hooks the scripts of its object and its body's object override
    uint32_t poseCount = 0;     // grows whenever its pose or shape reaches Bullet
    ColliderEntry* nextOnObject = nullptr;  // the other registered colliders of its object
    uint32_t queryStamp = 0;     // dedupes the contacts of one query
    bool shapeStale = false;     // parked: its collider's shape changed meanwhile
    // Its user pointer leads back to this entry, so the entry must not move in memory; that is why
    // the lists hold entries by unique_ptr and swap only the pointers.
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    // Keeps the shared triangle data alive while shape, which is only a scaled wrapper around it,
    // still refers to it.
    std::shared_ptr<BuiltMesh> mesh;
    glm::vec3 scale{1.0f};  // lossy scale the shape was built for
    WorldShape world;
};

// What a collider's transform was at the last sync, kept apart from the entries so the check
// before every query walks one array.
struct SyncSlot {
    // Slots run parallel to m_entries: slot i belongs to entry i, and both arrays are appended to,
    // swapped and popped together.
    const engine::Transform* transform = nullptr;
    ColliderEntry* entry = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool dirty = true;  // shape parameters changed: rebuild the shape
    // False until the first ApplyPose, so the default pose above is not mistaken for a real one.
    bool synced = false;
    bool pending = false;  // in m_pending
};

// A triangle mesh built once for every collider that uses it.
struct BuiltMesh {
    // Held because Bullet reads the vertices and indices in place. It also keeps the mesh's
    // address, the key in m_meshes, from being reused while this build is alive. Members are
    // destroyed in reverse order, so the shape goes before the array and the array before the
    // data.
    std::shared_ptr<const TriangleMesh> source;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

namespace {

// Where Get and Find look up the physics world. Get fills it on first use and the destructor
// clears it again.
struct Slot {
    PhysicsWorld* world = nullptr;
};

// Broad-phase groups: the pair cache keeps only pairs that could make a trigger contact someone
// hears, those with a trigger on one side and a listener on at least one (see ColliderEntry::hooks).
constexpr int kListenedTrigger = 1 << 6;
constexpr int kQuietTrigger = 1 << 7;
constexpr int kListenedSolid = 1 << 8;
constexpr int kQuietSolid = 1 << 9;

// Must agree with the group an entry already has in Bullet; RefreshOwnersIfStale and
// TriggerFlagChanged take the object out and add it again when the answer may differ.
int GroupOf(bool trigger, uint8_t hooks) {
    if (trigger) return hooks ? kListenedTrigger : kQuietTrigger;
    return hooks ? kListenedSolid : kQuietSolid;
}

// Bullet keeps a pair only if each side's group is in the other's mask, so the table has to be
// symmetric. A quiet trigger accepts 64 and 256, so it never pairs with a quiet solid (512), and
// no solid mask contains a solid group. Scene queries use their own filters and are not limited by
// these masks.
int MaskOf(int group) {
    switch (group) {
        case kListenedTrigger: return kListenedTrigger | kQuietTrigger | kListenedSolid | kQuietSolid;
        case kQuietTrigger: return kListenedTrigger | kListenedSolid;
        case kListenedSolid: return kListenedTrigger | kQuietTrigger;
        default: return kListenedTrigger;
    }
}

// Longer rays than this are clipped: the broad phase needs a finite segment.
constexpr float kMaxRayDistance = 1.0e6f;
// The gap MoveBody leaves in front of a surface, so that the next sweep does not start in contact
// with it.
constexpr float kSkin = 0.001f;
constexpr float kTouching = 1e-4f;  // overlaps shallower than this are a touch

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// Gives null for an object without a user pointer, such as the temporary probes of the overlap
// queries. The cast relies on Register being the one place that sets the pointer, and on it being
// an entry.
ColliderEntry* EntryOf(const btCollisionObject* object) {
    return object ? static_cast<ColliderEntry*>(object->getUserPointer()) : nullptr;
}

ColliderEntry* EntryOf(const btBroadphaseProxy* proxy) {
    return EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A ray normalised and clipped for the queries; false when it can't hit anything.
struct PreparedRay {
    glm::vec3 origin;
    glm::vec3 direction;
    float length;
};

// The direction need not be of unit length: (0, 0, 2) with a maxDistance of 10 becomes (0, 0, 1)
// with length 10, so distances come out in world units. An infinite maxDistance is allowed and
// becomes kMaxRayDistance, while NaN, zero and negative ones are refused.
bool Prepare(const Ray& ray, float maxDistance, PreparedRay& out) {
    if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    const float len = glm::length(ray.direction);
    if (!(len > 1e-12f)) return false;
    out.origin = ray.origin;
    out.direction = ray.direction / len;
    out.length = std::min(maxDistance, kMaxRayDistance);
    return true;
}

// The broad phase's ray walk, with our own narrow phase per candidate.
template <class F>
struct BroadphaseRay final : btBroadphaseRayCallback {
    F& visit;
    // The tree walk reads the inverse direction, the signs and the length from the callback
    // itself, so they have to be filled in here. An axis the ray doesn't move along gets a huge
    // inverse instead of a division by zero.
    BroadphaseRay(const PreparedRay& ray, F& f) : visit(f) {
        const btVector3 dir = ToBt(ray.direction);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = ray.length;
    }
    bool process(const btBroadphaseProxy* proxy) override { return visit(EntryOf(proxy)); }
};

template <class F>
struct BroadphaseBox final : btBroadphaseAabbCallback {
    F& visit;
    explicit BroadphaseBox(F& f) : visit(f) {}
    bool process(const btBroadphaseProxy* proxy) override { return visit(EntryOf(proxy)); }
};

// Nearest front-facing triangle of a mesh along a ray, with its index.
struct MeshRayResult final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int32_t triangle = -1;
    // Triangles seen from behind are skipped, so a ray that starts inside a closed mesh leaves it
    // without a hit.
    MeshRayResult() { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Lowering this fraction, and returning it below, makes Bullet pass over triangles farther
        // away. The last result stored is therefore the nearest one.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

}  // namespace

// --- lifetime -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld()
    : m_config(std::make_unique<btDefaultCollisionConfiguration>()),
      m_dispatcher(std::make_unique<btCollisionDispatcher>(m_config.get())),
      // Pairs of overlapping bounds with a trigger in them, kept from step to step; new ones are
      // found once a fixed step (the broad phase collides the moved bounds then, not at each move).
      m_pairCache(std::make_unique<btHashedOverlappingPairCache>()),
      m_broadphase(std::make_unique<btDbvtBroadphase>(m_pairCache.get())),
      m_world(std::make_unique<btCollisionWorld>(m_dispatcher.get(), m_broadphase.get(), m_config.get())),
      m_owner(engine::World::Current()) {
    m_broadphase->m_deferedcollide = true;
    // Bounds are updated one object at a time by ApplyPose, so Bullet has no need to recompute
    // them all.
    m_world->setForceUpdateAllAabbs(false);
    // One row of 32 bits per layer, all set: every layer meets every other until SetLayersMeet
    // clears a bit.
    m_layerMeets.fill(0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet holds raw pointers to the objects inside the entries, so they are taken out before
    // the entries are freed. Clearing m_handle turns a later Unregister of the same collider into
    // a no-op.
    for (auto& entry : m_entries) {
        if (entry->inBullet) m_world->removeCollisionObject(&entry->object);
        entry->collider->GetTransform()->RemovePoseFollower();
        entry->collider->m_handle = nullptr;
    }
    m_entries.clear();
    m_sync.clear();
    for (auto& entry : m_parked) entry->collider->m_parked = nullptr;
    m_parked.clear();
    m_world.reset();
    // The slot is cleared only if it still names this world, so one that has been set to another
    // world meanwhile stays untouched.
    if (Slot* slot = engine::WorldLocal<Slot>::Find(); slot && slot->world == this) slot->world = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    Slot& slot = engine::WorldLocal<Slot>::Get();
    if (!slot.world) slot.world = &engine::World::Require("physics world").AddSystem<PhysicsWorld>();
    return *slot.world;
}

// Unlike Get it never creates the world: the answer is null until something has asked for physics.
PhysicsWorld* PhysicsWorld::Find() {
    Slot* slot = engine::WorldLocal<Slot>::Find();
    return slot ? slot->world : nullptr;
}

// --- registration -------------------------------------------------------------------------

namespace {
// Nodes of the object index kept for reuse; beyond this they go back to the heap.
constexpr size_t kMaxSpareObjectNodes = 256;
}  // namespace

// Puts a collider into the world, reusing its parked entry when there is one. A second call for a
// registered collider does nothing. On return the collider is already visible to queries, unless
// no valid shape could be built for it.
void PhysicsWorld::Register(Collider* collider) {
    if (collider->m_handle) return;
    std::unique_ptr<ColliderEntry> owned = TakeParked(collider);
    const bool reused = owned != nullptr;
    if (!owned) owned = std::make_unique<ColliderEntry>();
    ColliderEntry* entry = owned.get();
    entry->collider = collider;
    entry->serial = m_nextSerial++;
    entry->index = m_entries.size();
    entry->trigger = collider->IsTrigger();
    entry->object.setUserPointer(entry);
    collider->m_handle = entry;
    m_entries.push_back(std::move(owned));
    SyncSlot slot;
    slot.transform = collider->GetTransform();
    slot.entry = entry;
    if (reused) {
        // The kept shape serves as long as neither its parameters nor the scale changed.
        slot.dirty = entry->shapeStale || !entry->shape;
        // The slot takes the scale the kept shape was built for, not the current one. If the
        // object went from scale 1 to 2 while parked, ApplyPose sees the difference and rebuilds;
        // if it is the same, the shape is used as it is.
        slot.scale = entry->scale;
        entry->shapeStale = false;
    }
    m_sync.push_back(slot);
    // These counts let MarkPendingUnder skip whole branches without colliders. Each call needs its
    // RemovePoseFollower, made in Unregister or in the destructor.
    collider->GetTransform()->AddPoseFollower();
    const engine::GameObject* object = collider->GetGameObject();
    auto found = m_byObject.find(object);
    if (found == m_byObject.end()) {
        if (m_spareObjectNodes.empty()) {
            found = m_byObject.emplace(object, nullptr).first;
        } else {
            // An extracted map node is given the new key and an empty list, so switching colliders
            // on and off repeatedly need not allocate a node each time.
            ObjectNode node = std::move(m_spareObjectNodes.back());
            m_spareObjectNodes.pop_back();
            node.key() = object;
            node.mapped() = nullptr;
            found = m_byObject.insert(std::move(node)).position;
        }
    }
    ColliderEntry*& first = found->second;
    entry->nextOnObject = first;
    first = entry;
    // This has to come before the sync: SyncEntry may add the object to Bullet, and its
    // broad-phase group is derived from the hooks found here.
    CacheOwners(*entry);
    SyncEntry(*entry, true);
}

// Takes a collider out and parks its entry; an unregistered one is ignored. The steps depend on
// their order: pairs go first because their keys are read from the entry, and the exit hooks run
// last because they may register or unregister colliders and need the lists whole.
void PhysicsWorld::Unregister(Collider* collider) {
    auto* entry = static_cast<ColliderEntry*>(collider->m_handle);
    if (!entry) return;
    // The collider leaves first, so the exit callbacks see the world without it (and may even
    // enable it again).
    std::vector<TriggerEvent> exits = TakePairsOf(entry);
    collider->m_handle = nullptr;
    collider->GetTransform()->RemovePoseFollower();
    if (auto found = m_byObject.find(collider->GetGameObject()); found != m_byObject.end()) {
        // Walks the links rather than the entries, so removing the first entry and removing a
        // later one are the same assignment.
        for (ColliderEntry** link = &found->second; *link; link = &(*link)->nextOnObject) {
            if (*link == entry) {
                *link = entry->nextOnObject;
                break;
            }
        }
        if (!found->second) {
            if (m_spareObjectNodes.size() < kMaxSpareObjectNodes) {
                m_spareObjectNodes.push_back(m_byObject.extract(found));
            } else {
                m_byObject.erase(found);
            }
        }
    }
    // Bullet also drops the broad-phase pairs of this object, and with them the contact answers
    // cached in those pairs.
    if (entry->inBullet) m_world->removeCollisionObject(&entry->object);
    const size_t index = entry->index;
    // The pending list holds raw entry pointers, so an entry that leaves must not stay in it. The
    // flag is read before the swap below, while the index still points at this entry's slot.
    if (m_sync[index].pending) std::erase(m_pending, entry);
    // A shape change not yet applied is applied when the collider is on again.
    const bool shapeStale = m_sync[index].dirty;
    // Swap with the last and pop: with five entries, removing number 1 moves number 4 into its
    // place. Both arrays swap alike and the moved entry learns its new index, since everything
    // finds its slot through that number.
    if (index + 1 != m_entries.size()) {
        std::swap(m_entries[index], m_entries.back());
        std::swap(m_sync[index], m_sync.back());
        m_entries[index]->index = index;
    }
    Park(std::move(m_entries.back()), shapeStale);
    m_entries.pop_back();
    m_sync.pop_back();
    DeliverExits(exits);
}

// Resets what depends on being registered and keeps the Bullet object and, except for meshes, its
// shape. The caller must already have removed the object from Bullet.
void PhysicsWorld::Park(std::unique_ptr<ColliderEntry> entry, bool shapeStale) {
    entry->inBullet = false;
    entry->body = nullptr;
    entry->hooks = 0;
    entry->nextOnObject = nullptr;
    entry->queryStamp = 0;
    entry->shapeStale = shapeStale;
    // A triangle mesh is let go at once, so a mesh nobody uses is freed as before.
    if (entry->world.kind == ShapeKind::Mesh) {
        // The object forgets the shape before the shape is freed, so no dangling pointer is left
        // behind. Register later finds no shape and marks the slot dirty, which builds the mesh
        // shape again.
        entry->object.setCollisionShape(nullptr);
        entry->shape.reset();
        entry->mesh.reset();
    }
    entry->index = m_parked.size();
    entry->collider->m_parked = entry.get();
    m_parked.push_back(std::move(entry));
}

// Hands the parked entry back to the caller, or null if the collider has none. The hole is closed
// with the last parked entry, whose index changes with it.
std::unique_ptr<ColliderEntry> PhysicsWorld::TakeParked(Collider* collider) {
    auto* entry = static_cast<ColliderEntry*>(collider->m_parked);
    if (!entry) return nullptr;
    collider->m_parked = nullptr;
    const size_t index = entry->index;
    if (index + 1 != m_parked.size()) {
        std::swap(m_parked[index], m_parked.back());
        m_parked[index]->index = index;
    }
    std::unique_ptr<ColliderEntry> owned = std::move(m_parked.back());
    m_parked.pop_back();
    return owned;
}

// The returned owner is dropped at once, which destroys the entry and its kept shape.
void PhysicsWorld::ForgetParked(Collider* collider) { TakeParked(collider); }

// Only notes that the shape parameters changed. A registered collider is rebuilt at the next
// SyncPending, so several changes in a row cost one rebuild; a parked one keeps the note until
// Register reads it.
void PhysicsWorld::MarkDirty(Collider* collider) {
    if (auto* parked = static_cast<ColliderEntry*>(collider->m_parked)) {
        parked->shapeStale = true;
        return;
    }
    auto* entry = static_cast<ColliderEntry*>(collider->m_handle);
    if (!entry) return;
    m_sync[entry->index].dirty = true;
    MarkPending(*entry);
}

// A parked collider needs nothing here, because Register reads the trigger flag anew.
void PhysicsWorld::TriggerFlagChanged(Collider* collider) {
    auto* entry = static_cast<ColliderEntry*>(collider->m_handle);
    if (!entry) return;
    entry->trigger = collider->IsTrigger();
    // Into the broad phase again under its new group, so its kept pairs are found afresh.
    if (entry->inBullet) {
        m_world->removeCollisionObject(&entry->object);
        AddToBullet(*entry);
    }
}

void PhysicsWorld::AddToBullet(ColliderEntry& entry) {
    const int group = GroupOf(entry.trigger, entry.hooks);
    m_world->addCollisionObject(&entry.object, group, MaskOf(group));
    entry.inBullet = true;
}

// A body carries colliders only while it is registered (see CacheOwners), so each change of the
// list is followed by BodiesChanged and the cached owners are looked up again at the next refresh.
void PhysicsWorld::RegisterBody(Rigidbody* body) {
    if (body->m_registered) return;
    body->m_registered = true;
    m_bodies.push_back(body);
    BodiesChanged();
}

void PhysicsWorld::UnregisterBody(Rigidbody* body) {
    if (!body->m_registered) return;
    body->m_registered = false;
    std::erase(m_bodies, body);
    BodiesChanged();
}

// The relation is kept in both rows: separating layers 8 and 9 clears bit 9 in row 8 and bit 8 in
// row 9. Both numbers must be from 0 to 31, as they serve as index and shift count. A touching
// pair whose layers stop meeting gets its exit at the next step.
void PhysicsWorld::SetLayersMeet(int32_t a, int32_t b, bool meet) {
    if (meet) {
        m_layerMeets[a] |= 1u << b;
        m_layerMeets[b] |= 1u << a;
    } else {
        m_layerMeets[a] &= ~(1u << b);
        m_layerMeets[b] &= ~(1u << a);
    }
}

// --- owners: the rigid body and the listeners of each collider ----------------------------

namespace {

// Scripts that are switched off count too: the bits only say who could hear an event, and Deliver
// asks whether a script is active at the moment of the call.
uint8_t TriggerHooksOn(const engine::GameObject& go) {
    uint8_t hooks = 0;
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        if (const auto* script = dynamic_cast<const engine::Script*>(go.ComponentAt(i))) hooks |= script->TriggerHooks();
    }
    return hooks;
}

}  // namespace

void PhysicsWorld::CacheOwners(ColliderEntry& entry) const {
    const engine::GameObject* own = entry.collider->GetGameObject();
    // The nearest rigid body carries the collider while it takes part in physics; one that is
    // off leaves the collider to nobody (not to a body further up).
    Rigidbody* attached = entry.collider->AttachedRigidbody();
    entry.body = attached && attached->m_registered ? attached : nullptr;
    entry.hooks = TriggerHooksOn(*own);
    // The scripts next to the body hear the events even if the body itself is not registered.
    // Deliver goes by AttachedRigidbody in the same way, so the two have to agree on this.
    if (attached && attached->GetGameObject() != own) entry.hooks |= TriggerHooksOn(*attached->GetGameObject());
}

// The cached body and hooks depend on three things: which scripts listen, how the hierarchy is
// arranged and which bodies are registered. Each has a version number, so the usual call costs
// three comparisons and a change in any of them walks all entries.
void PhysicsWorld::RefreshOwnersIfStale() {
    const uint64_t listeners = engine::Script::TriggerListenerVersion();
    const uint64_t hierarchy = m_owner ? engine::Transform::FollowedHierarchyVersion(*m_owner) : 0;
    if (listeners == m_ownersListenerVersion && hierarchy == m_ownersHierarchyVersion &&
        m_bodiesVersion == m_ownersBodiesVersion) {
        return;
    }
    m_ownersListenerVersion = listeners;
    m_ownersHierarchyVersion = hierarchy;
    m_ownersBodiesVersion = m_bodiesVersion;
    for (auto& entry : m_entries) {
        CacheOwners(*entry);
        // Into the broad phase again when it now hears triggers, or no longer does.
        const btBroadphaseProxy* proxy = entry->object.getBroadphaseHandle();
        // Only a changed group is worth the round trip through Bullet, as taking the object out
        // throws away its pairs and their cached contact answers.
        if (entry->inBullet && proxy && proxy->m_collisionFilterGroup != GroupOf(entry->trigger, entry->hooks)) {
            m_world->removeCollisionObject(&entry->object);
            AddToBullet(*entry);
        }
    }
}

// --- synchronisation ----------------------------------------------------------------------

namespace {

struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

// The world pose from the local ones in one walk up the hierarchy: the position by applying each
// ancestor's local transform in turn (what its matrix would do), rotation and lossy scale as
// products.
Pose ReadPose(const engine::Transform* t) {
    Pose pose{t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
    const engine::Transform* p = t->Parent();
    if (!p) return pose;
    for (; p; p = p->Parent()) {
        const glm::quat r = p->LocalRotation();
        const glm::vec3 s = p->LocalScale();
        // Scale first, then rotate, then move: a child at (1, 0, 0) under an unrotated parent at
        // (10, 0, 0) with scale 2 ends up at (12, 0, 0).
        pose.position = p->LocalPosition() + r * (s * pose.position);
        pose.rotation = r * pose.rotation;
        pose.scale = s * pose.scale;
    }
    // The product of several rotations drifts from unit length, which both Bullet and the
    // comparison in Same would notice.
    pose.rotation = glm::normalize(pose.rotation);
    return pose;
}

// The comparison is exact, so even the smallest move reaches Bullet. A dirty slot is never the
// same, which forces the rebuild although the pose stayed put.
bool Same(const SyncSlot& slot, const Pose& pose) {
    return slot.synced && !slot.dirty && pose.position == slot.position && pose.rotation == slot.rotation &&
           pose.scale == slot.scale;
}

}  // namespace

// Brings Bullet up to date with all transforms and shapes changed since the last call. Whatever
// reads entry.world, the Bullet poses or the broad phase has to call this first, and again after
// it has moved a transform itself.
void PhysicsWorld::SyncPending() {
    if (m_owner) engine::Transform::TakeChangedPoses(*m_owner, m_changedPoses);
    for (const engine::Transform* t : m_changedPoses) MarkPendingUnder(*t->GetGameObject());
    m_changedPoses.clear();
    // By index: a shape rebuilt may log, and the log may run code that moves things again.
    for (size_t i = 0; i < m_pending.size(); ++i) {
        ColliderEntry* entry = m_pending[i];
        // Cleared before the sync, so a collider that is moved again while its shape is rebuilt
        // can queue itself once more; the loop reads the size anew each time and reaches it.
        m_sync[entry->index].pending = false;
        SyncEntry(*entry, false);
    }
    m_pending.clear();
}

// Queues the colliders on this object and on its descendants, since a moved parent moves them all.
// Branches without any pose follower are left at once.
void PhysicsWorld::MarkPendingUnder(const engine::GameObject& go) {
    const engine::Transform* t = go.GetTransform();
    if (t->PoseFollowersBelow() <= 0) return;
    if (t->PoseFollowersHere() > 0) {
        if (auto found = m_byObject.find(&go); found != m_byObject.end()) {
            for (ColliderEntry* e = found->second; e; e = e->nextOnObject) MarkPending(*e);
        }
    }
    // The count below includes the followers here. When both are equal, say 2 and 2, no child has
    // any; with 2 and 5 there are three more to look for.
    if (t->PoseFollowersHere() == t->PoseFollowersBelow()) return;
    for (int i = 0; i < t->ChildCount(); ++i) MarkPendingUnder(*t->GetChild(i)->GetGameObject());
}

// The flag keeps an entry in the list at most once, however often its object moves between two
// syncs.
void PhysicsWorld::MarkPending(ColliderEntry& entry) {
    SyncSlot& slot = m_sync[entry.index];
    if (slot.pending) return;
    slot.pending = true;
    m_pending.push_back(&entry);
}

void PhysicsWorld::SyncEntry(ColliderEntry& entry, bool force) {
    const SyncSlot& slot = m_sync[entry.index];
    const Pose pose = ReadPose(slot.transform);
    // A transform that was moved and put back before the sync costs no work in Bullet and keeps
    // the cached contact answers valid.
    if (!force && Same(slot, pose)) return;
    ApplyPose(entry, pose.position, pose.rotation, pose.scale);
}

void PhysicsWorld::ApplyPose(ColliderEntry& entry, const glm::vec3& position, const glm::quat& rotation,
                             const glm::vec3& scale) {
    SyncSlot& slot = m_sync[entry.index];
    // The scale is built into the Bullet shape, so a new scale needs a new shape, whereas position
    // and rotation only move the object.
    if (scale != slot.scale) slot.dirty = true;
    slot.position = position;
    slot.rotation = rotation;
    slot.scale = scale;
    slot.synced = true;
    entry.world = ComputeWorldShape(*entry.collider, position, rotation, scale);
    // Contact answers cached in the broad-phase pairs are compared against this count, so raising
    // it makes FindTriggerPairs test this collider's pairs again.
    ++entry.poseCount;
    if (slot.dirty) {
        // Reset before the rebuild, so that a change made by code running from the log is not
        // wiped out afterwards.
        slot.dirty = false;
        entry.scale = scale;
        RebuildShape(entry);  // may log; the slot is not used after this
    }
    // Without a shape the collider stays out of Bullet. Its slot is clean and synced, so a broken
    // mesh is not tried again until its scale or shape parameters change.
    if (!entry.shape) return;
    btTransform transform;
    // Mesh vertices are relative to the object's origin, so a mesh is placed at the transform's
    // position. The other shapes are built around their own middle and are placed at the
    // world-space centre, which includes the collider's offset.
    transform.setOrigin(ToBt(entry.world.kind == ShapeKind::Mesh ? position : entry.world.center));
    transform.setRotation(ToBt(rotation));
    entry.object.setWorldTransform(transform);
    if (entry.inBullet) {
        m_world->updateSingleAabb(&entry.object);
    } else {
        AddToBullet(entry);
    }
}

// Builds the Bullet shape from entry.world and leaves the object outside the broad phase;
// ApplyPose adds it again once the new pose is set. A mesh that can't be used results in no shape
// at all.
void PhysicsWorld::RebuildShape(ColliderEntry& entry) {
    std::unique_ptr<btCollisionShape> shape;
    const WorldShape& w = entry.world;
    switch (w.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(w.halfExtents));
            // The margin sits inside the box; keep it small next to thin boxes.
            const float smallest = std::min({w.halfExtents.x, w.halfExtents.y, w.halfExtents.z});
            // A smallest half extent of 0.1 gives a margin of 0.01, and from 0.4 upwards the
            // margin stays at 0.04.
            box->setMargin(std::clamp(smallest * 0.1f, 0.0f, 0.04f));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            shape = std::make_unique<btSphereShape>(w.radius);
            break;
        case ShapeKind::Capsule: {
            // Bullet's capsule height is the distance between the cap centres, without the caps,
            // so a half segment of 0.5 gives 1.0.
            const float cylinder = 2.0f * w.halfSegment;
            if (w.axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(w.radius, cylinder);
            } else if (w.axis == 2) {
                shape = std::make_unique<btCapsuleShapeZ>(w.radius, cylinder);
            } else {
                shape = std::make_unique<btCapsuleShape>(w.radius, cylinder);
            }
            break;
        }
        case ShapeKind::Mesh: {
            const auto* meshCollider = static_cast<const MeshCollider*>(entry.collider);
            entry.mesh = meshCollider->Mesh() ? MeshFor(meshCollider->Mesh(), entry.collider->GetGameObject()->Name())
                                              : nullptr;
            if (entry.mesh) {
                // The shared mesh is stored unscaled and each collider wraps it with its own
                // scale, so many sizes of one mesh need only one triangle tree.
                shape = std::make_unique<btScaledBvhTriangleMeshShape>(entry.mesh->shape.get(), ToBt(entry.scale));
            }
            break;
        }
    }
    // The object has to leave the broad phase before the old shape is destroyed below. Adding it
    // again later also makes Bullet find its pairs afresh for the new bounds.
    if (entry.inBullet) {
        m_world->removeCollisionObject(&entry.object);
        entry.inBullet = false;
    }
    entry.shape = std::move(shape);
    entry.object.setCollisionShape(entry.shape.get());
}

// Returns the one shared build of a mesh, looked up by the mesh's address. The map holds weak
// pointers, so it doesn't keep builds alive: the entries using them do. A mesh that fails the
// checks is reported and gives null.
std::shared_ptr<BuiltMesh> PhysicsWorld::MeshFor(const std::shared_ptr<const TriangleMesh>& mesh,
                                                 const std::string& owner) {
    auto found = m_meshes.find(mesh.get());
    if (found != m_meshes.end()) {
        if (auto built = found->second.lock()) return built;
    }
    const size_t vertexCount = mesh->vertices.size();
    std::string problem;
    if (mesh->indices.empty()) {
        problem = "has no triangles";
    } else if (mesh->indices.size() % 3 != 0) {
        problem = "has " + std::to_string(mesh->indices.size()) + " indices, not a multiple of three";
    } else if (vertexCount > static_cast<size_t>(std::numeric_limits<int>::max())) {
        problem = "has too many vertices";
    } else {
        // Bullet follows the indices without checking them, so one past the vertices would read
        // foreign memory. With 4 vertices the largest valid index is 3. The loop stops at the
        // first problem, which is the one reported.
        for (size_t i = 0; i < mesh->indices.size() && problem.empty(); ++i) {
            if (mesh->indices[i] >= vertexCount) {
                problem = "index " + std::to_string(i) + " points past its " + std::to_string(vertexCount) + " vertices";
            }
        }
        for (size_t i = 0; i < vertexCount && problem.empty(); ++i) {
            if (!IsFinite(mesh->vertices[i])) problem = "vertex " + std::to_string(i) + " is not a finite point";
        }
    }
    if (!problem.empty()) {
        ReportError("The mesh collider on '" + owner + "' is left out of physics: its mesh " + problem);
        return nullptr;
    }
    auto built = std::make_shared<BuiltMesh>();
    built->source = mesh;
    // The arrays are passed as plain floats and ints with a stride, which works only if a vector
    // is three packed scalars and an index has the size of an int.
    static_assert(sizeof(glm::vec3) == 3 * sizeof(btScalar) && sizeof(uint32_t) == sizeof(int));
    // Bullet reads the arrays in place and never writes them.
    built->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())),
        static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(vertexCount),
        const_cast<btScalar*>(&mesh->vertices[0].x), static_cast<int>(sizeof(glm::vec3)));
    // The last argument asks Bullet for its quantised tree, which takes less memory.
    built->shape = std::make_unique<btBvhTriangleMeshShape>(built->array.get(), true);
    // Forget meshes that are gone, so the map stays as small as the meshes in use.
    std::erase_if(m_meshes, [](const auto& kv) { return kv.second.expired(); });
    m_meshes[mesh.get()] = built;
    return built;
}

size_t PhysicsWorld::MeshShapeCount() const {
    return static_cast<size_t>(std::count_if(m_meshes.begin(), m_meshes.end(), [](const auto& kv) { return !kv.second.expired(); }));
}

// Gives the centre and the half size: corners (0, 0, 0) and (2, 4, 6) become (1, 2, 3) and (1, 2,
// 3). An unregistered collider has default bounds. Mesh bounds come from Bullet, the others from
// the world shape.
Bounds PhysicsWorld::BoundsOf(Collider* collider) {
    auto* entry = static_cast<ColliderEntry*>(collider->m_handle);
    if (!entry) return {};
    SyncPending();
    if (entry->world.kind != ShapeKind::Mesh || !entry->shape) return BoundsOfShape(entry->world);
    btVector3 mn;
    btVector3 mx;
    entry->shape->getAabb(entry->object.getWorldTransform(), mn, mx);
    return {ToGlm((mn + mx) * 0.5f), ToGlm((mx - mn) * 0.5f)};
}

// --- queries ------------------------------------------------------------------------------

bool PhysicsWorld::Accepts(const ColliderEntry& entry, LayerMask mask, QueryTriggerInteraction triggers) const {
    // Triggers are reported only when the caller explicitly asks for them; any other setting
    // leaves them out.
    if (entry.trigger && triggers != QueryTriggerInteraction::Collide) return false;
    const engine::GameObject* go = entry.collider->GetGameObject();
    if ((LayerBit(go->Layer()) & mask) == 0) return false;
    return entry.collider->IsActiveAndEnabled();
}

namespace {

// One collider's first entry point along a prepared ray.
bool RayHitEntry(const ColliderEntry& entry, const PreparedRay& ray, float maxDistance, RaycastHit& hit) {
    // Simple shapes are solved directly by RayShape, and meshes go through Bullet's triangle tree.
    // Both report a distance along the unit direction, so Raycast can compare them.
    if (entry.world.kind != ShapeKind::Mesh) {
        float t = 0.0f;
        glm::vec3 n(0.0f);
        if (!RayShape(entry.world, ray.origin, ray.direction, maxDistance, t, n)) return false;
        hit.distance = t;
        hit.point = ray.origin + ray.direction * t;
        hit.normal = n;
        hit.triangleIndex = -1;
    } else {
        if (!entry.shape) return false;
        btTransform from = btTransform::getIdentity();
        btTransform to = btTransform::getIdentity();
        from.setOrigin(ToBt(ray.origin));
        to.setOrigin(ToBt(ray.origin + ray.direction * maxDistance));
        MeshRayResult result;
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&entry.object), entry.shape.get(),
                                        entry.object.getWorldTransform(), result);
        if (!result.hasHit()) return false;
        // Bullet reports a fraction of the segment: 0.25 of a segment 40 long is a hit at distance
        // 10. The segment was cut to the caller's maxDistance, so the factor has to be that same
        // value.
        hit.distance = result.m_closestHitFraction * maxDistance;
        hit.point = ray.origin + ray.direction * hit.distance;
        hit.normal = glm::normalize(ToGlm(result.normal));
        hit.triangleIndex = result.triangle;
    }
    hit.textureCoord = glm::vec2(0.0f);
    return true;
}

}  // namespace

// Finds the nearest hit. The hit pointer may be null when only the yes or no matters, and it is
// left untouched on a miss.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) {
    PreparedRay r;
    if (!Prepare(ray, maxDistance, r)) return false;
    SyncPending();
    const ColliderEntry* best = nullptr;
    RaycastHit bestHit;
    RaycastHit candidate;
    auto visit = [&](ColliderEntry* entry) {
        if (!entry || !Accepts(*entry, mask, triggers)) return true;
        // The broad phase doesn't hand out candidates by distance, so each one is tested, but only
        // up to the best hit so far: after a hit at 5, later colliders are searched no farther
        // than 5.
        const float limit = best ? bestHit.distance : r.length;
        if (RayHitEntry(*entry, r, limit, candidate) && (!best || candidate.distance < bestHit.distance)) {
            best = entry;
            bestHit.point = candidate.point;
            bestHit.normal = candidate.normal;
            bestHit.distance = candidate.distance;
            bestHit.triangleIndex = candidate.triangleIndex;
        }
        return true;
    };
    BroadphaseRay<decltype(visit)> callback(r, visit);
    m_broadphase->rayTest(ToBt(r.origin), ToBt(r.origin + r.direction * r.length), callback);
    if (!best) return false;
    if (hit) {
        hit->point = bestHit.point;
        hit->normal = bestHit.normal;
        hit->distance = bestHit.distance;
        hit->triangleIndex = bestHit.triangleIndex;
        hit->textureCoord = glm::vec2(0.0f);
        hit->collider = best->collider;
    }
    return true;
}

// Fills the buffer in the order of the broad-phase walk, with one hit per collider and no sorting.
// If more colliders are hit than fit, the walk decides which ones are kept, not the distance.
int32_t PhysicsWorld::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> buffer, float maxDistance, LayerMask mask,
                                      QueryTriggerInteraction triggers) {
    PreparedRay r;
    if (buffer.empty() || !Prepare(ray, maxDistance, r)) return 0;
    SyncPending();
    size_t count = 0;
    RaycastHit candidate;
    auto visit = [&](ColliderEntry* entry) {
        // Checked for each candidate, so the buffer is not overrun even if the walk goes on after
        // this returns false.
        if (count >= buffer.size()) return false;
        if (!entry || !Accepts(*entry, mask, triggers)) return true;
        if (RayHitEntry(*entry, r, r.length, candidate)) {
            RaycastHit& out = buffer[count++];
            out.point = candidate.point;
            out.normal = candidate.normal;
            out.distance = candidate.distance;
            out.triangleIndex = candidate.triangleIndex;
            out.textureCoord = glm::vec2(0.0f);
            out.collider = entry->collider;
        }
        return true;
    };
    BroadphaseRay<decltype(visit)> callback(r, visit);
    m_broadphase->rayTest(ToBt(r.origin), ToBt(r.origin + r.direction * r.length), callback);
    return static_cast<int32_t>(count);
}

void PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers,
                              std::vector<RaycastHit>& out) {
    PreparedRay r;
    // Hits are appended to out, one per collider and unsorted. What the vector already held stays,
    // also when the ray is refused.
    if (!Prepare(ray, maxDistance, r)) return;
    SyncPending();
    RaycastHit candidate;
    auto visit = [&](ColliderEntry* entry) {
        if (!entry || !Accepts(*entry, mask, triggers)) return true;
        if (RayHitEntry(*entry, r, r.length, candidate)) {
            candidate.collider = entry->collider;
            out.push_back(candidate);
        }
        return true;
    };
    BroadphaseRay<decltype(visit)> callback(r, visit);
    m_broadphase->rayTest(ToBt(r.origin), ToBt(r.origin + r.direction * r.length), callback);
}

namespace {

struct SweepResult final : btCollisionWorld::ConvexResultCallback {
    // Points at a function on the caller's stack. It must be set before the sweep starts, as
    // needsCollision calls it without a check.
    std::function<bool(const ColliderEntry&)>* accept = nullptr;
    const btCollisionObject* hitObject = nullptr;
    btVector3 normal{0, 0, 0};
    int32_t triangle = -1;
    btVector3 motion{0, 0, 0};  // when set, hits that don't face the motion are ignored

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderEntry* entry = EntryOf(proxy);
        return entry && (*accept)(*entry);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                               : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                     result.m_hitNormalLocal;
        // A shape that starts in contact is not hit by the sweep (it can move away from it).
        if (result.m_hitFraction <= btScalar(0) && motion.isZero()) return m_closestHitFraction;
        // Only surfaces facing the motion count. A body sliding along x over a floor with normal
        // (0, 1, 0) has a dot product of 0, so the floor doesn't stop it, while a wall with normal
        // (-1, 0, 0) does. Returning the old fraction leaves the search range as it was.
        if (!motion.isZero() && n.dot(motion) >= -1e-6f * motion.length()) return m_closestHitFraction;
        if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        hitObject = result.m_hitCollisionObject;
        normal = n;
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

}  // namespace

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit* hit, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers) {
    PreparedRay r;
    if (!Prepare(ray, maxDistance, r) || !(radius >= 0.0f) || !std::isfinite(radius)) return false;
    SyncPending();
    // A radius of zero is allowed and swept as a tiny sphere, while the hit point below is worked
    // out with the radius the caller gave.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btTransform from = btTransform::getIdentity();
    btTransform to = btTransform::getIdentity();
    from.setOrigin(ToBt(r.origin));
    to.setOrigin(ToBt(r.origin + r.direction * r.length));
    std::function<bool(const ColliderEntry&)> accept = [&](const ColliderEntry& e) {
        return Accepts(e, mask, triggers);
    };
    SweepResult result;
    result.accept = &accept;
    // The result's motion stays zero here, so colliders the sphere already touches at its start
    // are passed over.
    m_world->convexSweepTest(&sphere, from, to, result);
    if (!result.hasHit() || !result.hitObject) return false;
    if (hit) {
        const ColliderEntry* entry = EntryOf(result.hitObject);
        glm::vec3 n = ToGlm(result.normal);
        const float nl = glm::length(n);
        n = nl > 1e-12f ? n / nl : -r.direction;
        hit->distance = result.m_closestHitFraction * r.length;
        hit->normal = n;
        // From the sphere's centre at the hit, one radius against the normal. From the origin
        // along x with distance 4, radius 0.5 and normal (-1, 0, 0), the point is (4.5, 0, 0).
        hit->point = r.origin + r.direction * hit->distance - n * radius;
        hit->triangleIndex = result.triangle;
        hit->textureCoord = glm::vec2(0.0f);
        hit->collider = entry->collider;
    }
    return true;
}

namespace {

// Passes the contacts of one object on to onContact, with a direction that moves self out and a
// positive depth. With no accept function set, every registered collider is taken.
struct ContactCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    bool touchingCounts = true;  // shapes that touch without overlapping count as contact
    std::function<bool(const ColliderEntry&)>* accept = nullptr;
    std::function<void(ColliderEntry&, const btVector3& pushOnSelf, btScalar depth)>* onContact = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self) return false;
        const ColliderEntry* entry = EntryOf(object);
        return entry && (!accept || (*accept)(*entry));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // The solvers put faces that only touch a hair apart either way.
        if (cp.getDistance() > btScalar(0) || (!touchingCounts && cp.getDistance() > -kTouching)) return 0;
        // Bullet may pass the two objects in either order, so the side of self is looked up for
        // each contact and the normal is flipped to match.
        const bool selfIsA = a->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
        ColliderEntry* entry = EntryOf(other);
        if (!entry) return 0;
        // The normal points from B to A.
        const btVector3 push = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        (*onContact)(*entry, push, -cp.getDistance());
        return 0;
    }
};

}  // namespace

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                 QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
    if (!IsFinite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    SyncPending();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform at = btTransform::getIdentity();
    at.setOrigin(ToBt(center));
    probe.setWorldTransform(at);
    // A collider can produce several contact points, and a mesh several per triangle. Each query
    // has its own number, so a collider already carrying it is not added to out twice.
    const uint32_t stamp = ++m_queryStamp;
    std::function<bool(const ColliderEntry&)> accept = [&](const ColliderEntry& e) {
        return Accepts(e, mask, triggers);
    };
    std::function<void(ColliderEntry&, const btVector3&, btScalar)> onContact = [&](ColliderEntry& e, const btVector3&,
                                                                                    btScalar) {
        if (e.queryStamp == stamp) return;
        e.queryStamp = stamp;
        out.push_back(e.collider);
    };
    ContactCollector collector;
    collector.self = &probe;
    collector.accept = &accept;
    collector.onContact = &onContact;
    m_world->contactTest(&probe, collector);
}

namespace {

// A capsule shape and its pose for cap centres a and b (the shape's own axis is Y).
btTransform CapsulePose(const glm::vec3& a, const glm::vec3& b) {
    btTransform pose = btTransform::getIdentity();
    pose.setOrigin(ToBt((a + b) * 0.5f));
    const glm::vec3 axis = b - a;
    const float len = glm::length(axis);
    // With both centres in one place there is no axis to turn to; the identity rotation does,
    // because the capsule is then a sphere.
    if (len > 1e-6f) {
        const glm::quat q(glm::vec3(0.0f, 1.0f, 0.0f), axis / len);
        pose.setRotation(ToBt(q));
    }
    return pose;
}

bool UnderIgnored(const ColliderEntry& e, const engine::Transform* ignore) {
    return ignore && e.collider->GetTransform()->IsChildOf(ignore);
}

}  // namespace

// Sweeps a capsule with cap centres a and b along motion and reports the first surface that faces
// it. The distance in hit is in world units, at most the length of motion. A motion of practically
// zero hits nothing.
bool PhysicsWorld::CapsuleSweep(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec3& motion,
                                LayerMask mask, QueryTriggerInteraction triggers, const engine::Transform* ignore,
                                RaycastHit* hit) {
    const float length = glm::length(motion);
    if (!IsFinite(a) || !IsFinite(b) || !std::isfinite(length) || !(length > 1e-7f) || !std::isfinite(radius) ||
        !(radius >= 0.0f)) {
        return false;
    }
    SyncPending();
    btCapsuleShape capsule(std::max(radius, 1e-4f), glm::length(b - a));
    const btTransform from = CapsulePose(a, b);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(motion));
    // The filter captures one pointer, so the std::function keeps it inline (no allocation).
    struct Filter {
        const PhysicsWorld* world;
        LayerMask mask;
        QueryTriggerInteraction triggers;
        const engine::Transform* ignore;
    } filter{this, mask, triggers, ignore};
    std::function<bool(const ColliderEntry&)> accept = [f = &filter](const ColliderEntry& e) {
        return f->world->Accepts(e, f->mask, f->triggers) && !UnderIgnored(e, f->ignore);
    };
    SweepResult result;
    result.accept = &accept;
    // Setting the motion switches SweepResult to its facing test, so a capsule already in contact
    // can slide along the surface or leave it but is stopped when it pushes into it.
    result.motion = ToBt(motion);
    m_world->convexSweepTest(&capsule, from, to, result);
    if (!result.hasHit() || !result.hitObject) return false;
    if (hit) {
        const ColliderEntry* entry = EntryOf(result.hitObject);
        glm::vec3 n = ToGlm(result.normal);
        const float nl = glm::length(n);
        const glm::vec3 dir = motion / length;
        n = nl > 1e-12f ? n / nl : -dir;
        hit->distance = result.m_closestHitFraction * length;
        hit->normal = n;
        // The touching point: on the capsule's surface towards the surface it met.
        const glm::vec3 c = (a + b) * 0.5f + dir * hit->distance;
        const glm::vec3 half = (b - a) * 0.5f;
        // Picks the cap on the side of the surface. A capsule from (0, 0.5, 0) to (0, 1.5, 0) with
        // radius 0.5 that falls by 1 onto a floor has normal (0, 1, 0), so the lower cap at (0,
        // -0.5, 0) is taken and the point is (0, -1, 0).
        const glm::vec3 cap = glm::dot(-n, half) >= 0.0f ? c + half : c - half;
        hit->point = cap - n * radius;
        hit->triangleIndex = result.triangle;
        hit->textureCoord = glm::vec2(0.0f);
        hit->collider = entry->collider;
    }
    return true;
}

// Returns the move that frees the capsule from its deepest overlap with a solid collider, or zero
// if nothing is deeper than kTouching. Other overlaps are not part of the answer, so a caller in a
// corner may have to move and ask again.
glm::vec3 PhysicsWorld::CapsulePushOut(const glm::vec3& a, const glm::vec3& b, float radius, LayerMask mask,
                                       const engine::Transform* ignore) {
    if (!IsFinite(a) || !IsFinite(b) || !std::isfinite(radius) || !(radius > 0.0f)) return glm::vec3(0.0f);
    SyncPending();
    btCapsuleShape capsule(radius, glm::length(b - a));
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(CapsulePose(a, b));
    // Each callback captures one pointer, so the std::functions keep them inline (no allocation).
    struct State {
        const PhysicsWorld* world;
        LayerMask mask;
        const engine::Transform* ignore;
        glm::vec3 push{0.0f};
        btScalar deepest = 0;
    } state{this, mask, ignore};
    std::function<bool(const ColliderEntry&)> accept = [st = &state](const ColliderEntry& e) {
        return st->world->Accepts(e, st->mask, QueryTriggerInteraction::Ignore) && !UnderIgnored(e, st->ignore);
    };
    std::function<void(ColliderEntry&, const btVector3&, btScalar)> onContact =
        [st = &state](ColliderEntry&, const btVector3& direction, btScalar depth) {
            if (depth > st->deepest) {
                st->deepest = depth;
                st->push = ToGlm(direction);
            }
        };
    ContactCollector collector;
    collector.self = &probe;
    collector.accept = &accept;
    collector.touchingCounts = false;
    collector.onContact = &onContact;
    m_world->contactTest(&probe, collector);
    const float pl = glm::length(state.push);
    if (state.deepest <= btScalar(kTouching) || pl < 1e-9f) return glm::vec3(0.0f);
    // The direction is brought to unit length first, so the length of the result is exactly the
    // depth.
    return state.push / pl * static_cast<float>(state.deepest);
}

// --- the fixed step -----------------------------------------------------------------------

void PhysicsWorld::FixedStep() {
    // Pairs are stamped with this number when seen touching, which is how FindTriggerPairs tells a
    // continuing pair from one that has ended. The order below matters: bodies move before pairs
    // are searched, and hooks run only after the search is complete.
    ++m_step;
    const float dt = engine::World::Get().GetTime().fixedDeltaTime;
    RefreshOwnersIfStale();
    StepBodies(dt);
    FindTriggerPairs();
    DeliverTriggerEvents();
    RunAfterStepCallbacks();
}

void PhysicsWorld::StepBodies(float dt) {
    if (m_bodies.empty()) return;
    SyncPending();
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody& body = *m_bodies[i];
        // An inactive body is skipped before its pending force is read, so the force waits until
        // the body is active again.
        if (!body.IsActiveAndEnabled()) continue;
        const glm::vec3 acceleration = body.m_pendingForce;
        const glm::vec3 velocityChange = body.m_pendingVelocityChange;
        // Cleared before the kinematic check, so forces given to a kinematic body are dropped and
        // don't burst out when it becomes dynamic.
        body.m_pendingForce = glm::vec3(0.0f);
        body.m_pendingVelocityChange = glm::vec3(0.0f);
        if (body.m_isKinematic) continue;
        // Velocity is updated first and the move uses the new value. From rest with a gravity of
        // -10 and a step of 0.02, the velocity becomes -0.2 and the body falls 0.004 in this same
        // step. Velocity changes apply in full, without the time step.
        body.m_velocity += velocityChange + acceleration * dt + (body.m_useGravity ? m_gravity * dt : glm::vec3(0.0f));
        if (!IsFinite(body.m_velocity)) {
            ReportError("The rigid body on '" + body.GetGameObject()->Name() + "' got a velocity that is not finite; it stops");
            body.m_velocity = glm::vec3(0.0f);
        }
        MoveBody(body, body.m_velocity * dt);
        engine::Transform* t = body.GetTransform();
        if (!body.m_freezeRotation) {
            const float w = glm::length(body.m_angularVelocity);
            if (w > 1e-9f && std::isfinite(w)) {
                // The angular velocity is an axis times radians per second: a length of 2 over a
                // step of 0.02 turns by 0.04. Multiplying from the left makes it a turn about the
                // world axis.
                t->SetRotation(glm::angleAxis(w * dt, body.m_angularVelocity / w) * t->Rotation());
            }
        }
        // The rotation is not swept, so it can turn the body into a wall; the overlap is pushed
        // out afterwards.
        ResolvePenetration(body);
    }
}

// Moves a body by sweeping its convex solid colliders, taking off whatever motion and velocity
// point into the surfaces it meets. A body without such colliders simply moves the full way.
void PhysicsWorld::MoveBody(Rigidbody& body, const glm::vec3& delta) {
    engine::Transform* t = body.GetTransform();
    glm::vec3 remaining = delta;
    std::function<bool(const ColliderEntry&)> accept = [&](const ColliderEntry& e) {
        // Obstacles are solid colliders with no body or with a kinematic one. Other dynamic bodies
        // don't block the move, and neither do the body's own colliders.
        return !e.trigger && e.body != &body && (!e.body || e.body->IsKinematic()) && e.collider->IsActiveAndEnabled();
    };
    // Move, stop at the first static collider, then slide along it with what is left.
    for (int pass = 0; pass < 3; ++pass) {
        const float length = glm::length(remaining);
        if (length < 1e-7f) break;
        float fraction = 1.0f;
        glm::vec3 normal(0.0f);
        // Needed in every pass, because the SetPosition of the pass before moved the body's
        // colliders and the sweeps start from their Bullet poses.
        SyncPending();
        for (auto& e : m_entries) {
            if (e->body != &body || e->trigger || !e->shape || !e->shape->isConvex()) continue;
            const btTransform& from = e->object.getWorldTransform();
            btTransform to = from;
            to.setOrigin(from.getOrigin() + ToBt(remaining));
            SweepResult result;
            result.accept = &accept;
            result.motion = ToBt(remaining);
            m_world->convexSweepTest(static_cast<const btConvexShape*>(e->shape.get()), from, to, result);
            // The colliders move as one piece, so the one that is stopped earliest limits the
            // whole body.
            if (result.hasHit() && result.m_closestHitFraction < fraction) {
                fraction = result.m_closestHitFraction;
                normal = ToGlm(result.normal);
            }
        }
        // A sweep of length 0.1 stopped at fraction 0.5 travels 0.049, keeping the skin free. A
        // body already closer than the skin stays where it is instead of moving back.
        const float travel = std::max(0.0f, fraction * length - (fraction < 1.0f ? kSkin : 0.0f));
        t->SetPosition(t->Position() + remaining * (travel / length));
        if (fraction >= 1.0f) break;
        const float nl = glm::length(normal);
        if (nl < 1e-9f) break;
        normal /= nl;
        remaining = remaining * (1.0f - travel / length);
        // Only the part pointing into the surface is removed: (0.03, -0.04, 0) left over a floor
        // with normal (0, 1, 0) becomes (0.03, 0, 0). A remainder pointing away has a positive dot
        // product and is kept whole.
        remaining -= normal * std::min(0.0f, glm::dot(remaining, normal));
        const float into = glm::dot(body.m_velocity, normal);
        if (into < 0.0f) body.m_velocity -= normal * into;
    }
}

void PhysicsWorld::ResolvePenetration(Rigidbody& body) {
    engine::Transform* t = body.GetTransform();
    std::function<bool(const ColliderEntry&)> accept = [&](const ColliderEntry& e) {
        return !e.trigger && e.body != &body && (!e.body || e.body->IsKinematic()) && e.collider->IsActiveAndEnabled();
    };
    // Each pass moves the body out of its single deepest contact and tests again, as that move can
    // also resolve the shallower ones or cause a new one. Four passes bound the work for a body
    // wedged in a narrow place.
    for (int pass = 0; pass < 4; ++pass) {
        glm::vec3 push(0.0f);
        btScalar deepest = 0;
        std::function<void(ColliderEntry&, const btVector3&, btScalar)> onContact =
            [&](ColliderEntry&, const btVector3& direction, btScalar depth) {
                if (depth > deepest) {
                    deepest = depth;
                    push = ToGlm(direction);
                }
            };
        SyncPending();
        for (auto& e : m_entries) {
            if (e->body != &body || e->trigger || !e->shape) continue;
            ContactCollector collector;
            collector.self = &e->object;
            collector.accept = &accept;
            collector.onContact = &onContact;
            m_world->contactTest(&e->object, collector);
        }
        if (deepest <= btScalar(1e-4)) break;
        const float pl = glm::length(push);
        if (pl < 1e-9f) break;
        push /= pl;
        t->SetPosition(t->Position() + push * static_cast<float>(deepest));
        // Velocity into the surface is removed, or the body would sink in again at the next step;
        // velocity away from it is left alone.
        const float into = glm::dot(body.m_velocity, push);
        if (into < 0.0f) body.m_velocity -= push * into;
    }
}

namespace {

// The pair's roles: the trigger first (of two triggers, the older one), as its side hears first.
void Order(ColliderEntry*& a, ColliderEntry*& b) {
    // A solid and a trigger swap so that the trigger is a; two triggers with serials 9 and 4 swap
    // so that 4 is a. The same pair thus has the same roles and the same key in every step.
    if (!a->trigger || (b->trigger && b->serial < a->serial)) std::swap(a, b);
}

// Serials 3 and 7 give 0x0000000300000007, while 7 and 3 would give a different key, so the pair
// must have gone through Order first.
uint64_t PairKey(const ColliderEntry& a, const ColliderEntry& b) {
    return (static_cast<uint64_t>(a.serial) << 32) | b.serial;
}

bool BoundsOverlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

// A kept pair remembers its last contact test in the pair's spare pointer: a valid bit, the
// answer, and the pose counts of both sides then (31 bits each). While neither side has moved
// since, the answer stands.
static_assert(sizeof(void*) == sizeof(uint64_t));
constexpr uint64_t kCountMask = 0x7FFFFFFFull;
constexpr uint64_t kCachedValid = 1ull << 63;
constexpr uint64_t kCachedTouching = 1ull << 62;
constexpr uint64_t kCachedCounts = (1ull << 62) - 1;

uint64_t PoseCounts(const btBroadphasePair& pair) {
    // The first proxy's count goes to bits 31 to 61 and the second's to bits 0 to 30, which leaves
    // the top two bits to the flags. Counts of 2 and 5 give 2 * 2^31 + 5. It follows the proxies'
    // order in the pair, not the roles, so both sides of the comparison are packed alike.
    return ((EntryOf(pair.m_pProxy0)->poseCount & kCountMask) << 31) | (EntryOf(pair.m_pProxy1)->poseCount & kCountMask);
}

uint8_t HookOf(uint8_t kind) {
    // Relies on the event kinds being numbered 0 for enter and 1 for stay; any other number counts
    // as exit.
    return kind == 0 ? engine::kTriggerEnter : kind == 1 ? engine::kTriggerStay : engine::kTriggerExit;
}

}  // namespace

bool PhysicsWorld::Touching(ColliderEntry& a, ColliderEntry& b) {
    ++m_lastStepTests;
    // Spheres and capsules are answered exactly without the solver.
    if (IsRound(a.world) && IsRound(b.world)) return RoundShapesOverlap(a.world, b.world, kTouching);
    bool touching = false;
    std::function<void(ColliderEntry&, const btVector3&, btScalar)> onContact =
        [t = &touching](ColliderEntry&, const btVector3&, btScalar) { *t = true; };
    ContactCollector collector;
    collector.self = &a.object;
    collector.touchingCounts = false;  // a zone resting on the floor is not inside it
    collector.onContact = &onContact;
    m_world->contactPairTest(&a.object, &b.object, collector);
    return touching;
}

void PhysicsWorld::AddEvent(TriggerEvent::Kind kind, const TriggerPair& pair) {
    // Nobody on either side would hear it.
    if (((pair.a->hooks | pair.b->hooks) & HookOf(static_cast<uint8_t>(kind))) == 0) return;
    // The event stores references and serials rather than entries, because hooks that run before
    // its delivery can take either collider out of physics.
    m_events.push_back({kind, pair.a->collider, pair.b->collider, pair.a->serial, pair.b->serial});
}

void PhysicsWorld::RemovePairAt(size_t index) {
    // The key is worked out from the entries' serials, so a pair has to be removed before its
    // entry is parked or receives a new serial.
    m_pairIndex.erase(PairKey(*m_pairs[index].a, *m_pairs[index].b));
    // The last pair fills the gap and its index is corrected in the map. Callers looping over
    // m_pairs must therefore look at the same position again after a removal.
    if (index + 1 != m_pairs.size()) {
        m_pairs[index] = m_pairs.back();
        m_pairIndex[PairKey(*m_pairs[index].a, *m_pairs[index].b)] = index;
    }
    m_pairs.pop_back();
}

void PhysicsWorld::FindTriggerPairs() {
    SyncPending();
    m_lastStepTests = 0;
    // Bullet finds new overlaps only in this call, since the broad phase defers them; without it,
    // pairs formed by this step's moves would be missed.
    m_broadphase->calculateOverlappingPairs(m_dispatcher.get());
    btBroadphasePairArray& candidates = m_pairCache->getOverlappingPairArray();
    for (int i = 0; i < candidates.size(); ++i) {
        btBroadphasePair& candidate = candidates[i];
        ColliderEntry* a = EntryOf(candidate.m_pProxy0);
        ColliderEntry* b = EntryOf(candidate.m_pProxy1);
        if (!a || !b || (!a->trigger && !b->trigger)) continue;
        Order(a, b);
        if (a->world.kind == ShapeKind::Mesh && b->world.kind == ShapeKind::Mesh) continue;
        // The colliders of one body don't trigger each other.
        if (a->body && a->body == b->body) continue;
        if ((a->hooks | b->hooks) == 0) continue;
        // A pair turned away by one of these checks isn't stamped for this step. If it was
        // touching before, the loop at the end treats it as ended and queues its exit.
        if (!LayersMeet(a->collider->GetGameObject()->Layer(), b->collider->GetGameObject()->Layer())) continue;
        // The kept pairs are of padded bounds and are dropped lazily: check the bounds of now.
        if (!BoundsOverlap(*candidate.m_pProxy0, *candidate.m_pProxy1)) continue;
        // A registered collider's object is active (its OnDisable takes it out); what is left to
        // ask is whether it is on and not being destroyed.
        if (!a->collider->Enabled() || a->collider->IsDestroying() || !b->collider->Enabled() ||
            b->collider->IsDestroying()) {
            continue;
        }
        const uint64_t counts = PoseCounts(candidate);
        const auto cached = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(candidate.m_internalInfo1));
        bool touching = false;
        // Two objects at rest in each other keep both counts, so the stored answer is used and no
        // contact test runs. Any move of either side changes the counts and the test is made
        // again.
        if ((cached & kCachedValid) && (cached & kCachedCounts) == counts) {
            touching = (cached & kCachedTouching) != 0;
        } else {
            touching = Touching(*a, *b);
            const uint64_t packed = kCachedValid | (touching ? kCachedTouching : 0) | counts;
            candidate.m_internalInfo1 = reinterpret_cast<void*>(static_cast<uintptr_t>(packed));
        }
        if (!touching) continue;
        const auto found = m_pairIndex.find(PairKey(*a, *b));
        // A pair not known yet starts with an enter event. A known one gets a stay, at most once
        // per step thanks to its stamp.
        if (found == m_pairIndex.end()) {
            m_pairIndex.emplace(PairKey(*a, *b), m_pairs.size());
            m_pairs.push_back({a, b, m_step});
            AddEvent(TriggerEvent::Kind::Enter, m_pairs.back());
        } else if (TriggerPair& pair = m_pairs[found->second]; pair.lastSeenStep != m_step) {
            pair.lastSeenStep = m_step;
            AddEvent(TriggerEvent::Kind::Stay, pair);
        }
    }
    for (size_t i = 0; i < m_pairs.size();) {
        if (m_pairs[i].lastSeenStep == m_step) {
            ++i;
            continue;
        }
        AddEvent(TriggerEvent::Kind::Exit, m_pairs[i]);
        RemovePairAt(i);
    }
}

std::vector<PhysicsWorld::TriggerEvent> PhysicsWorld::TakePairsOf(ColliderEntry* entry) {
    std::vector<TriggerEvent> exits;
    if (m_pairs.empty()) return exits;
    // Whether somebody hears the exit is read from the cached hooks, which may be older than the
    // latest script or hierarchy change.
    RefreshOwnersIfStale();
    for (size_t i = 0; i < m_pairs.size();) {
        const TriggerPair& pair = m_pairs[i];
        if (pair.a != entry && pair.b != entry) {
            ++i;
            continue;
        }
        if ((pair.a->hooks | pair.b->hooks) & engine::kTriggerExit) {
            exits.push_back({TriggerEvent::Kind::Exit, pair.a->collider, pair.b->collider, pair.a->serial, pair.b->serial});
        }
        RemovePairAt(i);
    }
    std::sort(exits.begin(), exits.end(), InPairOrder);
    // Events of this step not yet delivered lose the collider too.
    std::erase_if(m_events, [&](const TriggerEvent& e) {
        return e.kind != TriggerEvent::Kind::Exit && (e.a == entry->collider || e.b == entry->collider);
    });
    return exits;
}

void PhysicsWorld::DeliverExits(const std::vector<TriggerEvent>& exits) {
    // Delivered at once: the collider that left may be gone after the call that removed it.
    for (const TriggerEvent& e : exits) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        Deliver(e.kind, a, b);
        // Looked up again because the first hook may have destroyed either collider; the second
        // side is told only if both still exist.
        a = e.a.Get();
        b = e.b.Get();
        if (a && b) Deliver(e.kind, b, a);
    }
}

bool PhysicsWorld::InPairOrder(const TriggerEvent& x, const TriggerEvent& y) {
    // Orders by the first serial, then by the second: (2, 9) comes before (3, 1), and (3, 1)
    // before (3, 4).
    return x.aSerial != y.aSerial ? x.aSerial < y.aSerial : x.bSerial < y.bSerial;
}

void PhysicsWorld::DeliverTriggerEvents() {
    if (m_events.empty()) return;
    // Pairs in the order their colliders came into physics, so a step's events read the same
    // however the broad phase happens to walk.
    std::sort(m_events.begin(), m_events.end(), InPairOrder);
    std::vector<TriggerEvent> events;
    // The events move to a local list, since a hook may unregister a collider, and that erases
    // from m_events. The loop would otherwise walk a vector that changes under it.
    events.swap(m_events);
    for (const TriggerEvent& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        // A collider that left physics since got its exit already.
        if (e.kind != TriggerEvent::Kind::Exit && (!a->m_handle || !b->m_handle)) continue;
        // The a side, which Order made the trigger, hears first. The references and handles are
        // then checked again, as its hooks may have destroyed or disabled a collider.
        Deliver(e.kind, a, b);
        a = e.a.Get();
        b = e.b.Get();
        if (!a || !b) continue;
        if (e.kind != TriggerEvent::Kind::Exit && (!a->m_handle || !b->m_handle)) continue;
        Deliver(e.kind, b, a);
    }
    events.clear();
    if (m_events.empty()) m_events.swap(events);  // keep the capacity
}

// Calls the hook on the scripts of self's object and then on those of its rigid body's object,
// passing the other collider. Scripts that are inactive or don't override the hook are skipped.
void PhysicsWorld::Deliver(TriggerEvent::Kind kind, Collider* self, Collider* other) {
    engine::Ref<Collider> otherRef(other);
    const uint8_t hook = HookOf(static_cast<uint8_t>(kind));
    auto deliverTo = [&](engine::GameObject* go) {
        engine::Ref<engine::GameObject> alive(go);
        // A hook may destroy the object or change its components, so both are checked before each
        // script.
        for (size_t i = 0; alive && i < go->ComponentCount(); ++i) {
            auto* script = dynamic_cast<engine::Script*>(go->ComponentAt(i));
            if (!script || (script->TriggerHooks() & hook) == 0 || !script->IsActiveAndEnabled()) continue;
            Collider* o = otherRef.Get();
            if (!o) return;
            engine::detail::GuardHook([&] {
                switch (kind) {
                    case TriggerEvent::Kind::Enter: script->OnTriggerEnter(o); break;
                    case TriggerEvent::Kind::Stay: script->OnTriggerStay(o); break;
                    case TriggerEvent::Kind::Exit: script->OnTriggerExit(o); break;
                }
            });
        }
    };
    engine::Ref<Collider> selfRef(self);
    engine::GameObject* own = self->GetGameObject();
    Rigidbody* body = self->AttachedRigidbody();
    engine::GameObject* bodyObject = body ? body->GetGameObject() : nullptr;
    // Taken before any hook runs, so if the first round destroys the body's object the reference
    // reads as empty and the second round is skipped.
    engine::Ref<engine::GameObject> bodyRef(bodyObject);
    deliverTo(own);
    if (bodyRef && bodyRef.Get() != own) deliverTo(bodyRef.Get());
}

void PhysicsWorld::ReportError(const std::string& message) {
    PhysicsWorld* world = Find();
    if (world) {
        // A message equal to the last one is not logged again, so a fault that repeats in every
        // step gives one line instead of a flood. Without a physics world it is logged each time.
        if (world->m_lastError == message) return;
        world->m_lastError = message;
    }
    engine::LogError(message);
}

void PhysicsWorld::AddAfterStepCallback(engine::Script* owner, std::function<void()> callback) {
    if (!owner || !callback) return;
    // Callbacks whose owner is gone are cleared out first, so they don't use up the limit.
    std::erase_if(m_afterStep, [](const AfterStepCallback& c) { return !c.owner; });
    if (m_afterStep.size() >= kMaxAfterStepCallbacks) {
        ReportError("Too many physics after-step callbacks (" + std::to_string(kMaxAfterStepCallbacks) + "); the one from '" +
                    owner->GetGameObject()->Name() + "' is dropped");
        return;
    }
    m_afterStep.push_back({owner, std::make_shared<std::function<void()>>(std::move(callback))});
}

void PhysicsWorld::RemoveAfterStepCallbacks(engine::Script* owner) {
    // Only the owner is cleared and nothing is erased, so a callback can call this during the run
    // without shifting the list under the loop. The emptied places are removed later.
    for (auto& c : m_afterStep) {
        if (c.owner == owner) c.owner = nullptr;
    }
}

void PhysicsWorld::RunAfterStepCallbacks() {
    // Taken once, so callbacks added during the run wait for the next step. The second bound in
    // the loop is needed because adding one may first erase dead ones and make the list shorter.
    const size_t count = m_afterStep.size();
    bool stale = false;
    for (size_t i = 0; i < count && i < m_afterStep.size(); ++i) {
        engine::Script* owner = m_afterStep[i].owner.Get();
        if (!owner) {
            stale = true;
            continue;
        }
        if (!owner->IsActiveAndEnabled()) continue;
        // This copy keeps the function alive while it runs, even if it adds or removes callbacks
        // and the vector moves or drops its element.
        std::shared_ptr<std::function<void()>> callback = m_afterStep[i].callback;
        engine::detail::GuardHook([&] { (*callback)(); });
    }
    if (stale) std::erase_if(m_afterStep, [](const AfterStepCallback& c) { return !c.owner; });
}

}  // namespace physics
