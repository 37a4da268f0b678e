/*
 * Implements the transform hierarchy on local position, rotation and scale; world values are
 * worked out on demand by recursing through the parents. Parent links and child ownership live in
 * the game objects, so reparenting moves a unique_ptr between child lists or the world's roots.
 * Pose followers are counted on the followed transform and on its ancestors. Changed transforms
 * collect in a queue per world, which TakeChangedPoses hands over.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The followed transforms of one world that changed since the followers last looked. Kept in the
// transform's own world (not the thread's current one), so a change is never filed elsewhere.
struct PoseChanges {
    // QueuePose sets m_poseQueued along with adding the entry; the flag and the queue must change
    // together.
    std::vector<Transform*> queued;
    // Goes up when a transform with followers at or below it gets a different parent.
    uint64_t hierarchyVersion = 0;
};
const std::size_t kPoseChangesSlot = detail::NextWorldLocalSlot();

PoseChanges& ChangesOf(World& world) { return world.Locals().Get<PoseChanges>(kPoseChangesSlot); }

constexpr glm::vec3 kRight(1, 0, 0);
constexpr glm::vec3 kUp(0, 1, 0);
constexpr glm::vec3 kForward(0, 0, 1);

// Maps an angle to 0 up to but not including 360. fmod keeps the sign, so -90 becomes 270. A tiny
// negative such as -0.000001 rounds to exactly 360 after the addition, which the last test turns
// into 0.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

}  // namespace

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y. ToEuler
    // relies on this order.
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

glm::vec3 Transform::ToEuler(const glm::quat& q) {
    const glm::vec3 f = q * kForward;
    const glm::vec3 r = q * kRight;
    const glm::vec3 u = q * kUp;
    // Pitch x turns forward to a y of -sin(x), hence the sign. Rounding can push the value
    // slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    // Near the poles f.x and f.z, like r.y and u.y, shrink towards zero and their angles become
    // meaningless. With roll set to 0, the right vector is (cos y, 0, -sin y), which still gives
    // the yaw.
    if (std::abs(sx) > 0.99999f) {
        // Looking straight up or down: roll folds into yaw.
        z = 0.0f;
        y = std::atan2(-r.z, r.x);
    } else {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    }
    // asin yields -90 to 90, so after wrapping a pitch of -30 reads as 330.
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat Transform::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    // A forward too short to have a direction gives the identity rotation.
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    // The operand order matters: up +Y and forward +Z give right +X, so the three axes form a
    // proper rotation that quat_cast can convert.
    glm::vec3 r = glm::cross(up, f);
    // The second choice of axis must not be parallel to forward either, so a nearly vertical
    // forward uses kRight instead of kUp.
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: any right vector perpendicular to forward will do.
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are the images of the x, y and z axes, which makes this the rotation matrix
    // itself.
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

glm::vec3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* p = Parent();
    WritePosition(p ? p->InverseTransformPoint(position) : position);
}

glm::quat Transform::Rotation() const {
    const Transform* p = Parent();
    // Normalizing at each level keeps rounding errors from building up down a deep hierarchy.
    return p ? glm::normalize(p->Rotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* p = Parent();
    // World rotation is parent * local, so the local one is the parent's inverse times the world
    // one.
    WriteRotation(glm::normalize(p ? glm::inverse(p->Rotation()) * rotation : rotation));
}

glm::vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    // A plain product per axis that ignores rotation. Under a parent scaled (2, 1, 1), a child
    // turned 90 degrees about z still reports x = 2, though its x axis now lies along the parent's
    // unscaled y.
    return p ? p->LossyScale() * m_localScale : m_localScale;
}

glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(m_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { WriteRotation(FromEuler(degrees)); }

glm::vec3 Transform::Forward() const { return Rotation() * kForward; }
glm::vec3 Transform::Right() const { return Rotation() * kRight; }
glm::vec3 Transform::Up() const { return Rotation() * kUp; }
void Transform::SetForward(const glm::vec3& forward) { SetRotation(LookRotation(forward)); }

glm::mat4 Transform::LocalToWorldMatrix() const {
    // A point is scaled first, then rotated, then moved.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    const Transform* p = Parent();
    return p ? p->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Directions take rotation only, so their length is kept; TransformVector below also applies
// scale.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    // w = 0 leaves out the translation.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(v, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(v, 0.0f));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    // A local delta is turned but not scaled, so its length counts in world units.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    const glm::quat r = FromEuler(eulerDegrees);
    if (worldSpace) {
        // Multiplying on the left turns about the world axes; on the right, as below, about the
        // transform's own axes.
        SetRotation(r * Rotation());
    } else {
        WriteRotation(glm::normalize(m_localRotation * r));
    }
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - Position();
    // A target at this position gives no direction, so the rotation is left alone.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject()->m_parent;
    return parent ? parent->GetTransform() : nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself. SetParent relies on
    // that to refuse a transform as its own parent.
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = GetGameObject();
    GameObject* oldParent = self->m_parent;
    GameObject* newParent = parent ? parent->GetGameObject() : nullptr;
    if (oldParent == newParent) return;
    if (parent && parent->IsChildOf(this)) {
        LogError("Cannot parent '" + self->Name() + "' under its own descendant '" + newParent->Name() + "'");
        return;
    }
    // The world pose must be read before the parent link changes, since it is computed through the
    // old ancestors.
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();
    const bool wasActive = self->ActiveInHierarchy();

    std::unique_ptr<GameObject> owned;
    if (oldParent) {
        auto& siblings = oldParent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == self; });
        // Ownership moves to a local first; erasing the slot while it still owned the object would
        // destroy it.
        owned = std::move(*it);
        siblings.erase(it);
    } else {
        owned = self->GetWorld().TakeRoot(self);
        if (newParent && owned->m_persistent) owned->m_persistent = false;
    }
    // The followers below move with this transform to the new ancestors.
    const int32_t followers = m_followersBelow;
    // The old ancestors are reached through m_parent, so the count comes off before the link
    // changes and goes on after. With 2 followers, old ancestors lose 2 and new ones gain 2; a
    // shared ancestor ends unchanged.
    if (followers > 0) AddFollowersAbove(-followers);
    self->m_parent = newParent;
    if (followers > 0) {
        AddFollowersAbove(followers);
        ++ChangesOf(self->GetWorld()).hierarchyVersion;
        NotePoseChanged();
    }
    if (newParent) {
        newParent->m_children.push_back(std::move(owned));
    } else {
        // With no new parent there must have been an old one, as equal parents returned early. The
        // new root takes over that parent's scene.
        owned->m_scene = oldParent->SceneIndex();
        owned->m_persistent = false;
        self->GetWorld().RootAdded(owned.release());
    }

    if (worldPositionStays) {
        // These setters already convert through the new parent. Without worldPositionStays the
        // local values are kept, so the world pose may change.
        SetPosition(position);
        SetRotation(rotation);
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives 3. An axis where the parent's scale
        // is 0 takes the world value, avoiding a division by zero.
        m_localScale = glm::vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                 parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                 parentScale.z != 0 ? scale.z / parentScale.z : scale.z);
        NotePoseChanged();
    }

    // Activity depends on the ancestors, so it is compared once the new links are in place, and
    // the hooks are run only if it flipped.
    const bool nowActive = self->ActiveInHierarchy();
    if (wasActive && !nowActive) {
        self->DeactivateTree();
    } else if (!wasActive && nowActive) {
        self->ActivateTree();
    }
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->Parent()) t = t->Parent();
    return const_cast<Transform*>(t);
}

int Transform::ChildCount() const { return static_cast<int>(GetGameObject()->m_children.size()); }

Transform* Transform::GetChild(int index) const {
    const auto& children = GetGameObject()->m_children;
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(index)]->GetTransform();
}

int Transform::GetSiblingIndex() const {
    const GameObject* self = GetGameObject();
    // A root reports 0, whatever its place among the world's roots.
    if (!self->m_parent) return 0;
    const auto& siblings = self->m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == self) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* self = GetGameObject();
    if (!self->m_parent) return;
    auto& siblings = self->m_parent->m_children;
    const int from = GetSiblingIndex();
    // The list holds at least this object, so the upper bound is 0 or more.
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    auto owned = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    // The index applies to the list after removal: moving A to 2 in [A, B, C] leaves [B, C], and
    // inserting at 2 gives [B, C, A].
    siblings.insert(siblings.begin() + to, std::move(owned));
}

void Transform::SetAsLastSibling() {
    if (const Transform* p = Parent()) SetSiblingIndex(p->ChildCount() - 1);
}

// Resolves one child name per path segment, so "a/b" is child b of child a. An empty path returns
// this transform. The first child with a matching name is taken with no backtracking: if it lacks
// the next segment, the result is null even when a later namesake has it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->GetGameObject()->m_children) {
            if (child->Name() == name) {
                next = child->GetTransform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// --- pose followers -----------------------------------------------------------------------

Transform::~Transform() {
    // A queued transform has to leave the queue, or the next taker would get a dangling pointer.
    // The flag spares the search for the others.
    if (!m_poseQueued) return;
    std::vector<Transform*>& queued = ChangesOf(GetGameObject()->GetWorld()).queued;
    std::erase(queued, this);
}

void Transform::AddPoseFollower() {
    ++m_followersHere;
    // The count below includes this transform's own followers, so SetParent needs just one number
    // to move.
    ++m_followersBelow;
    AddFollowersAbove(1);
}

void Transform::RemovePoseFollower() {
    // A removal without a matching add is ignored, so the counts here and above cannot go negative
    // through it.
    if (m_followersHere <= 0) return;
    --m_followersHere;
    --m_followersBelow;
    AddFollowersAbove(-1);
}

// The walk up reads parents as game objects: it also runs while a parent is being torn down.
void Transform::AddFollowersAbove(int32_t count) {
    for (GameObject* go = GetGameObject()->m_parent; go; go = go->m_parent) go->GetTransform()->m_followersBelow += count;
}

void Transform::QueuePose() {
    m_poseQueued = true;
    ChangesOf(GetGameObject()->GetWorld()).queued.push_back(this);
}

void Transform::TakeChangedPoses(World& world, std::vector<Transform*>& out) {
    out.clear();
    PoseChanges& changes = ChangesOf(world);
    // The queue receives the caller's emptied vector, so passing the same one each time reuses
    // both buffers.
    std::swap(out, changes.queued);
    // These transforms have left the queue, so their flags must drop too. Their destructors no
    // longer remove them from out, so use it before destroying one.
    for (Transform* t : out) t->m_poseQueued = false;
}

uint64_t Transform::FollowedHierarchyVersion(World& world) { return ChangesOf(world).hierarchyVersion; }

}  // namespace engine
