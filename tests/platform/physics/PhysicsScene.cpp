/*
 * Puts a floor, a wall, a box and a capsule into the world when the fixture sets it up, and keeps
 * pointers to them so that tests can move, relayer or destroy them.
 */
#include "tests/platform/physics/PhysicsScene.h"

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace torvex::test {

physics::BoxCollider* PhysicsScene::AddBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                                           int32_t layer, engine::Transform* parent) {
    engine::GameObject* go = World().CreateGameObject(name, parent);
    go->SetLayer(layer);
    // A world position even with a parent; a test wanting an offset from the parent sets the local
    // position afterwards.
    go->GetTransform()->SetPosition(position);
    auto* box = go->AddComponent<physics::BoxCollider>();
    box->SetSize(size);
    return box;
}

void PhysicsScene::SetUpWorld() {
    floor = AddBox("Floor", {0, -0.5f, 0}, {40, 1, 40})->GetGameObject();
    // Half the 0.5 depth puts the near face at 5 - 0.25 = 4.75.
    wall = AddBox("Wall", {0, 2, 5}, {10, 4, 0.5f}, kWallLayer)->GetGameObject();
    behind = AddBox("Behind", {0, 1, 8}, {1, 1, 1}, kPropLayer)->GetGameObject();
    capsule = World().CreateGameObject("Capsule");
    capsule->GetTransform()->SetPosition({5, 1, 0});
    capsule->AddComponent<physics::CapsuleCollider>();
}

}  // namespace torvex::test
