#pragma once
// World-space forms of the collider shapes and the exact ray tests on them. Internal to
// platform/physics.
#include "platform/physics/Collider.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace physics {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh };

// A collider's shape placed in the world with its object's position, rotation and lossy scale.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};          // the object's rotation
    glm::vec3 halfExtents{0.0f};   // box
    float radius = 0.0f;           // sphere, capsule
    float halfSegment = 0.0f;      // capsule: half the distance between the cap centres
    int32_t axis = 1;              // capsule
    glm::vec3 meshMin{0.0f};       // mesh: world bounds
    glm::vec3 meshMax{0.0f};
};

WorldShape ComputeWorldShape(const Collider& collider, const glm::vec3& position, const glm::quat& rotation,
                             const glm::vec3& scale);

// The first entry point of a ray (unit direction) within maxDistance. A ray that starts inside the
// shape doesn't hit it.
bool RayShape(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
              float& distance, glm::vec3& normal);

Bounds BoundsOfShape(const WorldShape& shape);

// Spheres and capsules are a point or a segment grown by the radius, so whether two of them
// overlap is a distance between segments. True when the shapes overlap by at least minDepth;
// false for every other shape (ask IsRound first).
bool IsRound(const WorldShape& shape);
bool RoundShapesOverlap(const WorldShape& a, const WorldShape& b, float minDepth);

}  // namespace physics
