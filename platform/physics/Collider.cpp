/*
 * Ties colliders to the physics world and guards their shape values. Enabling registers a
 * collider, disabling unregisters it, and destruction also drops the parked entry; m_handle and
 * m_parked tell which of these the world still holds. The numeric shape setters check, store, then
 * call MarkShapeDirty, so a refused value leaves both the field and the world's shape as they
 * were.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeMath.h"

#include <cmath>
#include <string>

namespace physics {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A shape parameter that is not a finite number is refused with a log line; the old value stays.
bool Accept(bool ok, const engine::Component& c, const char* what) {
    if (!ok) PhysicsWorld::ReportError(std::string("Collider on '") + c.GetGameObject()->Name() + "': " + what + " must be a finite number; kept the old one");
    return ok;
}

}  // namespace

Collider::~Collider() {
    if (m_handle || m_parked) {
        // Find may give null when the world is already gone, and then there is nothing to leave.
        if (PhysicsWorld* world = PhysicsWorld::Find()) {
            world->Unregister(this);
            world->ForgetParked(this);
        }
    }
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    // Without a handle only the flag is stored; there is no live entry to update.
    if (m_handle) PhysicsWorld::Get().TriggerFlagChanged(this);
}

Rigidbody* Collider::AttachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

Bounds Collider::GetBounds() const {
    // With a handle the world answers; otherwise the bounds are computed from the transform as it
    // is now.
    if (m_handle) return PhysicsWorld::Get().BoundsOf(const_cast<Collider*>(this));
    const engine::Transform* t = GetTransform();
    return BoundsOfShape(ComputeWorldShape(*this, t->Position(), t->Rotation(), t->LossyScale()));
}

void Collider::OnEnable() { PhysicsWorld::Get().Register(this); }

void Collider::OnDisable() {
    if (!m_handle) return;
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Unregister(this);
}

void Collider::OnDestroy() {
    // OnDisable goes first and m_parked is read after it, so an entry parked by that unregistering
    // would be dropped too.
    OnDisable();
    if (!m_parked) return;
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->ForgetParked(this);
}

void Collider::MarkShapeDirty() {
    // A parked entry is marked as well, since it would otherwise keep the old shape. With neither
    // pointer set, the new values just wait in the fields.
    if (m_handle || m_parked) PhysicsWorld::Get().MarkDirty(this);
}

void BoxCollider::SetCenter(const glm::vec3& c) {
    if (!Accept(Finite(c), *this, "the centre")) return;
    m_center = c;
    MarkShapeDirty();
}

void BoxCollider::SetSize(const glm::vec3& s) {
    if (!Accept(Finite(s), *this, "the size")) return;
    m_size = s;
    MarkShapeDirty();
}

void SphereCollider::SetCenter(const glm::vec3& c) {
    if (!Accept(Finite(c), *this, "the centre")) return;
    m_center = c;
    MarkShapeDirty();
}

void SphereCollider::SetRadius(float r) {
    if (!Accept(std::isfinite(r), *this, "the radius")) return;
    m_radius = r;
    MarkShapeDirty();
}

void CapsuleCollider::SetCenter(const glm::vec3& c) {
    if (!Accept(Finite(c), *this, "the centre")) return;
    m_center = c;
    MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float r) {
    if (!Accept(std::isfinite(r), *this, "the radius")) return;
    m_radius = r;
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
    if (!Accept(std::isfinite(h), *this, "the height")) return;
    m_height = h;
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int32_t axis) {
    // An axis such as 3 is logged and returns before the dirty mark, so no rebuild is asked for.
    if (axis < 0 || axis > 2) {
        PhysicsWorld::ReportError("Capsule on '" + GetGameObject()->Name() + "': direction " + std::to_string(axis) +
                         " is not an axis (0, 1 or 2); kept " + std::to_string(m_direction));
        return;
    }
    m_direction = axis;
    MarkShapeDirty();
}

void MeshCollider::SetMesh(std::shared_ptr<const TriangleMesh> mesh) {
    // A null mesh is stored like any other and still marks the shape dirty.
    m_mesh = std::move(mesh);
    MarkShapeDirty();
}

}  // namespace physics
