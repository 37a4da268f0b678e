// Ray casts on a scene of a few hundred boxes and a map mesh: nearest hit, all hits into a
// 15-entry buffer, and heap allocations per query in steady state. The "AfterAMove" forms move
// an object before each query, as a frame of a match moves its players between queries, so a
// cache of poses that went stale would show its cost there.
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

// Measures time and heap allocations per query for several kinds of physics query against one
// scene. The constructor builds crates and terrain, AddCharacters adds hitboxes where wanted, and
// NextRay deals out a repeating fan of rays. A benchmark builds its own scene, warms up, notes the
// allocation count, runs the timed loop and passes the noted count to ReportAllocations. The count
// is noted after setup, or building the scene would be charged to the queries. MovingCharacters
// does its warm-up in its constructor and shifts one character on each Move.
struct PhysicsBench : bench::BenchWorld {
    PhysicsBench() : bench::BenchWorld("torvex-bench-physics") {
        // 400 crates on a 20 x 20 grid, 3 m apart, some stacked and turned.
        for (int x = 0; x < 20; ++x) {
            for (int z = 0; z < 20; ++z) {
                engine::GameObject* go = engine::GameObject::Create("crate");
                // Centre heights cycle through 0.5, 1.5 and 2.5, so the lowest crates have their
                // base at y = 0, clear of the terrain, whose highest point is -0.5 + 0.3 = -0.2.
                go->GetTransform()->SetPosition({x * 3.0f - 30.0f, 0.5f + static_cast<float>((x + z) % 3), z * 3.0f - 30.0f});
                go->GetTransform()->SetEulerAngles({0, static_cast<float>((x * 7 + z * 13) % 90), 0});
                go->AddComponent<physics::BoxCollider>()->SetSize({1, 1, 1});
            }
        }
        // Terrain: a 64 x 64 grid of quads with gentle hills.
        auto mesh = std::make_shared<physics::TriangleMesh>();
        constexpr int kGrid = 64;
        // 64 quads a side need 65 vertices a side, hence the <=. Coordinates run from -64 to 64,
        // past the crates on every side.
        for (int i = 0; i <= kGrid; ++i) {
            for (int j = 0; j <= kGrid; ++j) {
                const float x = i * 2.0f - kGrid;
                const float z = j * 2.0f - kGrid;
                mesh->vertices.push_back({x, 0.3f * std::sin(x * 0.2f) * std::cos(z * 0.2f), z});
            }
        }
        for (uint32_t i = 0; i < kGrid; ++i) {
            for (uint32_t j = 0; j < kGrid; ++j) {
                // The vertices were pushed with j running fastest, so a row is 65 entries and b is
                // a's neighbour in the next row. For i = 1, j = 2, a = 67 and b = 132, giving
                // triangles 67, 68, 132 and 132, 68, 133, both wound the same way.
                const uint32_t a = i * (kGrid + 1) + j;
                const uint32_t b = a + kGrid + 1;
                mesh->indices.insert(mesh->indices.end(), {a, a + 1, b, b, a + 1, b + 1});
            }
        }
        engine::GameObject* terrain = engine::GameObject::Create("terrain");
        terrain->GetTransform()->SetPosition({0, -0.5f, 0});
        terrain->AddComponent<physics::MeshCollider>()->SetMesh(mesh);
    }

    // Ten characters with ten hitboxes each on a bone chain four deep, as a match has.
    void AddCharacters() {
        for (int c = 0; c < 10; ++c) {
            engine::GameObject* root = engine::GameObject::Create("character");
            root->GetTransform()->SetPosition({c * 4.0f - 20.0f, 0.0f, 12.0f});
            for (int limb = 0; limb < 5; ++limb) {
                engine::Transform* parent = root->GetTransform();
                for (int depth = 0; depth < 4; ++depth) {
                    engine::GameObject* bone = engine::GameObject::Create("bone", parent);
                    bone->GetTransform()->SetLocalPosition({0.1f * limb, 0.3f, 0.0f});
                    bone->GetTransform()->SetLocalEulerAngles({5.0f * depth, 10.0f * limb, 0.0f});
                    // Only the two outer bones of a limb carry a collider: 5 limbs x 2 = 10 a
                    // character, three or four parent links below the root.
                    if (depth >= 2) bone->AddComponent<physics::CapsuleCollider>()->SetRadius(0.1f);
                    parent = bone->GetTransform();
                }
            }
        }
    }

    // Rays from eye height in a fan across the scene, some down at the terrain.
    physics::Ray NextRay() {
        // One degree a call. The next line tests m_next after this increment, so calls 4, 8, 12
        // and so on slope down. As 360 is a multiple of 4, the whole sequence repeats every 360
        // calls.
        const float angle = static_cast<float>(m_next++ % 360) * 0.0174533f;
        const float down = (m_next % 4 == 0) ? -0.3f : 0.0f;
        // The heading turns three times as fast as the origin: at 30 degrees the ray starts at
        // (4.33, 1.7, 2.5) and runs along +z.
        return physics::Ray{{std::cos(angle) * 5.0f, 1.7f, std::sin(angle) * 5.0f},
                            {std::cos(angle * 3.0f), down, std::sin(angle * 3.0f)}};
    }
    uint32_t m_next = 0;
};

// Call it right after the timed loop, since whatever was allocated since before is divided by the
// iterations. The right side is evaluated first, so creating the counter entry is not counted.
void ReportAllocations(benchmark::State& state, int64_t before) {
    state.counters["allocs_per_query"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before),
                                                            benchmark::Counter::kAvgIterations);
}

void BM_Raycast(benchmark::State& state) {
    PhysicsBench bench;
    physics::RaycastHit hit;
    // 400 rays cover the full 360-ray cycle, so storage that grows with use can reach its size
    // before counting starts.
    for (int i = 0; i < 400; ++i) physics::Physics::Raycast(bench.NextRay(), hit, 200.0f);  // warm up
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(physics::Physics::Raycast(bench.NextRay(), hit, 200.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_Raycast);

void BM_RaycastNonAlloc15(benchmark::State& state) {
    PhysicsBench bench;
    std::array<physics::RaycastHit, 15> buffer;
    for (int i = 0; i < 400; ++i) physics::Physics::RaycastNonAlloc(bench.NextRay(), buffer, 200.0f);
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(physics::Physics::RaycastNonAlloc(bench.NextRay(), buffer, 200.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_RaycastNonAlloc15);

// A frame in which one crate moves before each ray, as a shooter's target does.
void BM_RaycastAfterAMove(benchmark::State& state) {
    PhysicsBench bench;
    physics::RaycastHit hit;
    // Takes the first root as the crate to move. The loop swings it along x between -3 and 3,
    // inside the 5 m ring where the rays start.
    engine::Transform* mover = bench.world->Roots().front()->GetTransform();
    for (int i = 0; i < 400; ++i) physics::Physics::Raycast(bench.NextRay(), hit, 200.0f);
    float x = 0.0f;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        x += 0.01f;
        mover->SetPosition({std::sin(x) * 3.0f, 1.0f, 0.0f});
        benchmark::DoNotOptimize(physics::Physics::Raycast(bench.NextRay(), hit, 200.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_RaycastAfterAMove);

// Differs from BM_Raycast only by the 100 hitboxes, which stand still here, so comparing the two
// shows what the characters add.
void BM_RaycastWithCharacters(benchmark::State& state) {
    PhysicsBench bench;
    bench.AddCharacters();
    physics::RaycastHit hit;
    for (int i = 0; i < 400; ++i) physics::Physics::Raycast(bench.NextRay(), hit, 200.0f);
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(physics::Physics::Raycast(bench.NextRay(), hit, 200.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_RaycastWithCharacters);

// The queries of a match frame, each after a character moved: its root goes, its bones follow.
struct MovingCharacters : PhysicsBench {
    MovingCharacters() {
        AddCharacters();
        for (int i = 0; i < 400; ++i) physics::Physics::Raycast(NextRay(), hit, 200.0f);  // warm up
        // The characters are created after the crates and the terrain, so the last root is taken
        // to be the tenth character.
        mover = world->Roots().back()->GetTransform();
    }
    void Move() {
        m_x += 0.01f;
        // Circles around that character's starting spot, x = 9 * 4 - 20 = 16 and z = 12. Only the
        // root is set, so each hitbox pose has to follow through the bone chain.
        mover->SetPosition({std::sin(m_x) * 3.0f + 16.0f, 0.0f, 12.0f + std::cos(m_x)});
    }
    engine::Transform* mover = nullptr;
    physics::RaycastHit hit;
    float m_x = 0.0f;
};

void BM_RaycastNonAlloc15AfterAMove(benchmark::State& state) {
    MovingCharacters bench;
    std::array<physics::RaycastHit, 15> buffer;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        bench.Move();
        benchmark::DoNotOptimize(physics::Physics::RaycastNonAlloc(bench.NextRay(), buffer, 200.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_RaycastNonAlloc15AfterAMove);

void BM_SphereCastAfterAMove(benchmark::State& state) {
    MovingCharacters bench;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        bench.Move();
        benchmark::DoNotOptimize(physics::Physics::SphereCast(bench.NextRay(), 0.3f, bench.hit, 50.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_SphereCastAfterAMove);

void BM_CapsuleCastAfterAMove(benchmark::State& state) {
    MovingCharacters bench;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        bench.Move();
        const physics::Ray ray = bench.NextRay();
        // The segment between the two points spans y = 1.1 to 1.7; with the 0.4 radius the capsule
        // reaches from 0.7 to 2.1, low enough to meet the crates on the ground.
        benchmark::DoNotOptimize(physics::Physics::CapsuleCast(ray.origin - glm::vec3(0, 0.6f, 0), ray.origin, 0.4f,
                                                               ray.direction, bench.hit, 10.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CapsuleCastAfterAMove);

void BM_LinecastAfterAMove(benchmark::State& state) {
    MovingCharacters bench;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        bench.Move();
        const physics::Ray ray = bench.NextRay();
        benchmark::DoNotOptimize(physics::Physics::Linecast(ray.origin, ray.origin + ray.direction * 30.0f, bench.hit));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_LinecastAfterAMove);

void BM_OverlapSphereAfterAMove(benchmark::State& state) {
    MovingCharacters bench;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        bench.Move();
        // Centred on the character that has just moved. Each bone is 0.5 m or less from its
        // parent, so four links keep all its bones within the 2 m radius.
        benchmark::DoNotOptimize(physics::Physics::OverlapSphere(bench.mover->Position(), 2.0f));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_OverlapSphereAfterAMove);

}  // namespace
