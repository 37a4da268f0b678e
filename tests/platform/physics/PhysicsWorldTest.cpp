/*
 * Checks that physics state belongs to one world: queries throw without a world, and a restart
 * brings back default gravity and no colliders. It also checks that a setter refusing the same bad
 * value over and over does not flood the log.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using physics::Physics;

TEST(PhysicsWorld, QueriesNeedAWorld) {
    // A new thread starts with no current world, whatever the test's own thread has.
    std::thread([] {
        physics::RaycastHit hit;
        EXPECT_THROW(Physics::Raycast(physics::Ray{}, hit, 1.0f), std::logic_error);
        EXPECT_EQ(physics::PhysicsWorld::Find(), nullptr);
    }).join();
}

WORLD_TEST(PhysicsWorld, EachWorldHasItsOwnCollidersAndGravity) {
    World().CreateGameObject("Box")->AddComponent<physics::BoxCollider>();
    Physics::SetGravity({0, -1, 0});
    EXPECT_EQ(physics::PhysicsWorld::Get().ColliderCount(), 1u);
    RestartWorld();
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -9.81f, 0));
    EXPECT_EQ(physics::PhysicsWorld::Get().ColliderCount(), 0u);
    EXPECT_FALSE(Physics::Raycast(physics::Ray{{0, 0, -5}, {0, 0, 1}}, 10.0f));
}

WORLD_TEST(PhysicsWorld, ARepeatedBadCallIsLoggedOnce) {
    auto* body = World().CreateGameObject("Crate")->AddComponent<physics::Rigidbody>();
    for (int i = 0; i < 5; ++i) body->SetMass(0.0f);
    auto* box = body->GetGameObject()->AddComponent<physics::BoxCollider>();
    box->SetSize({NAN, 1, 1});
    body->SetMass(0.0f);
    // Five equal calls log once; the size message comes between, so the sixth call logs again,
    // making two.
    EXPECT_EQ(Logs().CountContaining("mass 0.000000 must be a positive number"), 2);
    EXPECT_EQ(Logs().CountContaining("the size must be a finite number"), 1);
    // The refused size leaves the default in place.
    EXPECT_EQ(box->Size(), glm::vec3(1.0f));
}
