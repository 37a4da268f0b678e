// One character controller move a frame, walking through a yard of crates on a floor: the cost of
// the sweeps of a move (up, across with slides, down) and its heap allocations in steady state.
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

struct Yard : bench::BenchWorld {
    Yard() : bench::BenchWorld("torvex-bench-movement") {
        engine::GameObject* floor = engine::GameObject::Create("floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<physics::BoxCollider>()->SetSize({200, 1, 200});
        for (int x = 0; x < 16; ++x) {
            for (int z = 0; z < 16; ++z) {
                engine::GameObject* go = engine::GameObject::Create("crate");
                go->GetTransform()->SetPosition({x * 4.0f - 32.0f, 0.5f, z * 4.0f - 32.0f});
                go->GetTransform()->SetEulerAngles({0, static_cast<float>((x * 7 + z * 13) % 90), 0});
                go->AddComponent<physics::BoxCollider>()->SetSize({1.2f, 1, 1.2f});
            }
        }
        engine::GameObject* character = engine::GameObject::Create("character");
        character->GetTransform()->SetPosition({1, 0, 1});
        controller = character->AddComponent<physics::CharacterController>();
        controller->SetHeight(1.8f);
        controller->SetRadius(0.4f);
        controller->SetCenter({0, 0.9f, 0});
    }
    // Walks in a slow circle at 8.45 units a second, pressed to the ground, 60 frames a second.
    void Frame() {
        angle += 0.01f;
        const glm::vec3 velocity(std::sin(angle) * 8.45f, -6.0f, std::cos(angle) * 8.45f);
        controller->Move(velocity / 60.0f);
    }
    physics::CharacterController* controller = nullptr;
    float angle = 0.0f;
};

void BM_CharacterMove(benchmark::State& state) {
    Yard yard;
    for (int i = 0; i < 600; ++i) yard.Frame();  // warm up
    const int64_t before = bench::Allocations();
    for (auto _ : state) yard.Frame();
    state.counters["allocs_per_move"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CharacterMove);

}  // namespace
