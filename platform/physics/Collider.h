#pragma once
// Colliders on game objects. A collider follows its object's transform (position, rotation and
// lossy scale) and takes part in queries and trigger events while it is enabled and its object is
// active in the hierarchy. Its layer is its object's layer (0..31). A sphere takes the largest of
// the three scales, a capsule the larger of the two across its axis for its radius. A shape value
// that is not a finite number is logged and refused. Colliders under one rigid body never trigger
// each other, nor do colliders of layers the layer matrix keeps apart (Physics::
// IgnoreLayerCollision); and contacts are only looked for where a script on either side overrides
// a trigger hook (on the collider's object or on its rigid body's object).
#include "platform/engine/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace physics {

class Rigidbody;
class PhysicsWorld;

// World-space axis-aligned box.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
};

class Collider : public engine::Component {
public:
    ~Collider() override;

    // A trigger reports enter/exit to the scripts of both objects and never blocks queries that
    // ignore triggers.
    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);

    // The rigid body on this object or the nearest parent, or nullptr.
    Rigidbody* AttachedRigidbody() const;

    // World-space bounds at the last synchronisation with the transform.
    Bounds GetBounds() const;

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The shape changed: the physics world rebuilds it before the next query.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    bool m_isTrigger = false;
    void* m_handle = nullptr;  // owned by the physics world
    void* m_parked = nullptr;  // its entry kept by the physics world while it is off
};

class BoxCollider final : public Collider {
public:
    glm::vec3 Center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    glm::vec3 Size() const { return m_size; }
    void SetSize(const glm::vec3& s);

private:
    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
};

class SphereCollider final : public Collider {
public:
    glm::vec3 Center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    float Radius() const { return m_radius; }
    void SetRadius(float r);

private:
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
};

// A capsule along one local axis: 0 = X, 1 = Y, 2 = Z. Height includes both caps.
class CapsuleCollider final : public Collider {
public:
    glm::vec3 Center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    float Radius() const { return m_radius; }
    void SetRadius(float r);
    float Height() const { return m_height; }
    void SetHeight(float h);
    int32_t Direction() const { return m_direction; }
    void SetDirection(int32_t axis);

private:
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int32_t m_direction = 1;
};

// Triangles in the object's local space; shared between colliders that use the same mesh.
struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// Static triangle mesh (never a trigger with another mesh). Its front faces wind counter-clockwise
// seen from outside. A mesh whose indices don't make whole triangles of its vertices is logged and
// left out of physics.
class MeshCollider final : public Collider {
public:
    const std::shared_ptr<const TriangleMesh>& Mesh() const { return m_mesh; }
    void SetMesh(std::shared_ptr<const TriangleMesh> mesh);

private:
    std::shared_ptr<const TriangleMesh> m_mesh;
};

}  // namespace physics
