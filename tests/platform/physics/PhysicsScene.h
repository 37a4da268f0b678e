#pragma once
// A small authored scene for the physics tests: a floor, a wall with a box behind it, a capsule
// off to the side. Every object sits at a round position so expected hits read plainly.
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/support/WorldFixture.h"

#include <glm/glm.hpp>

#include <string>

namespace torvex::test {

constexpr int32_t kWallLayer = 8;
constexpr int32_t kPropLayer = 9;
// Distances are exact for the analytic shapes; sweeps and meshes go through Bullet's solvers.
constexpr float kExact = 1e-4f;
constexpr float kSolver = 2e-3f;

// The name of the hit's object, or "<none>".
inline std::string NameOf(const physics::RaycastHit& hit) {
    return hit.GetGameObject() ? hit.GetGameObject()->Name() : std::string("<none>");
}

class PhysicsScene : public WorldFixture {
protected:
    void SetUpWorld() override;

    physics::BoxCollider* AddBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                                 int32_t layer = 0, engine::Transform* parent = nullptr);

    engine::GameObject* floor = nullptr;    // top face at y = 0
    engine::GameObject* wall = nullptr;     // front face at z = 4.75, layer kWallLayer
    engine::GameObject* behind = nullptr;   // 1 m box at z = 8, layer kPropLayer
    engine::GameObject* capsule = nullptr;  // upright capsule at x = 5, radius 0.5, height 2
};

}  // namespace torvex::test
