#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

// Two game clients in one process, each on its own thread: each sees only its own colliders,
// while both query and step at the same time.
TEST(PhysicsWorlds, ClientsOnTheirThreadsSeeOnlyTheirOwnColliders) {
    std::array<torvex::test::TempFolder, 2> folders;
    std::array<float, 2> seen{};
    std::atomic<int> ready{0};
    auto client = [&](int index) {
        engine::WorldConfig config;
        config.dataDir = folders[static_cast<size_t>(index)].Path();
        engine::Logger logger;
        logger.SetConsoleEnabled(false);
        config.logger = &logger;
        engine::World world(config);
        // The same name at a different distance in each world.
        engine::GameObject* wall = world.CreateGameObject("Wall");
        wall->GetTransform()->SetPosition({0, 0, 5.0f + index * 5.0f});
        wall->AddComponent<physics::BoxCollider>();
        auto* zone = world.CreateGameObject("Zone")->AddComponent<physics::SphereCollider>();
        zone->SetIsTrigger(true);
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        physics::RaycastHit hit;
        float distance = -1.0f;
        for (int i = 0; i < 2000; ++i) {
            if (i % 100 == 0) world.Step(0.02f);
            if (!physics::Physics::Raycast(physics::Ray{{0, 0, 0}, {0, 0, 1}}, hit, 100.0f)) {
                distance = -1.0f;
                break;
            }
            distance = hit.distance;
        }
        seen[static_cast<size_t>(index)] = distance;
    };
    std::thread first(client, 0);
    std::thread second(client, 1);
    first.join();
    second.join();
    EXPECT_FLOAT_EQ(seen[0], 4.5f);
    EXPECT_FLOAT_EQ(seen[1], 9.5f);
}
