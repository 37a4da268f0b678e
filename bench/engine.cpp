// Cost of a frame with many scripts, of starting a routine, of a log line and of component
// lookups; heap allocations.
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

class Spinner : public engine::Script {
public:
    void Update() override { angle += engine::Time::deltaTime() * 90.0f; }
    float angle = 0.0f;
};

class Host : public engine::Script {
public:
    engine::Routine WaitOnce() { co_await engine::NextFrame(); }
};

// The benchmarks' world.
struct BenchWorld : bench::BenchWorld {
    BenchWorld() : bench::BenchWorld("torvex-bench-engine") {}
};

void BM_FrameWith1000Scripts(benchmark::State& state) {
    BenchWorld bench;
    for (int i = 0; i < 1000; ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
    for (int i = 0; i < 10; ++i) bench.world->Step(1.0f / 60.0f);  // past Start and first-frame growth
    const int64_t before = bench::Allocations();
    for (auto _ : state) bench.world->Step(1.0f / 60.0f);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameWith1000Scripts);

void BM_StartRoutinePlusOneWait(benchmark::State& state) {
    BenchWorld bench;
    Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
    for (int i = 0; i < 10; ++i) {  // past Start and the first frames' growth
        host->StartRoutine(host->WaitOnce());
        bench.world->Step(1.0f / 60.0f);
    }
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        host->StartRoutine(host->WaitOnce());
        bench.world->Step(1.0f / 60.0f);
    }
    state.counters["allocs_per_start"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartRoutinePlusOneWait);

// A line logged in a world with one callback listening, as a game with a log forwarder runs.
void BM_LogLineInAWorld(benchmark::State& state) {
    BenchWorld bench;
    int64_t seen = 0;
    bench.logger.AddCallback([&seen](const std::string&, const std::string&, engine::LogType) { ++seen; });
    for (auto _ : state) engine::Log("a short line");
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_LogLineInAWorld);

// A line logged where no world runs (a server thread), console off.
void BM_LogLineOutsideAWorld(benchmark::State& state) {
    engine::Logger& process = engine::Logger::Process();
    process.SetConsoleEnabled(false);
    for (auto _ : state) engine::Log("a short line");
    process.SetConsoleEnabled(true);
}
BENCHMARK(BM_LogLineOutsideAWorld);

// A hierarchy of a character: a root with a body, five limbs four bones deep, and colliders on
// the bones; the lookups a frame makes on it.
class Body : public engine::Script {};
class Limb : public engine::Component {};
class Absent : public engine::Component {};

engine::GameObject* MakeCharacter() {
    engine::GameObject* root = engine::GameObject::Create("character");
    root->AddComponent<Body>();
    engine::GameObject* leaf = nullptr;
    for (int limb = 0; limb < 5; ++limb) {
        engine::Transform* parent = root->GetTransform();
        for (int depth = 0; depth < 4; ++depth) {
            leaf = engine::GameObject::Create("bone", parent);
            leaf->AddComponent<Limb>();
            leaf->AddComponent<Spinner>();
            parent = leaf->GetTransform();
        }
    }
    return leaf;
}

// From a bone to the body at the root of its character, as a hit or a trigger finds its owner.
void BM_GetComponentInParent(benchmark::State& state) {
    BenchWorld bench;
    engine::GameObject* bone = MakeCharacter();
    for (auto _ : state) benchmark::DoNotOptimize(bone->GetComponentInParent<Body>());
}
BENCHMARK(BM_GetComponentInParent);

// An Instance()-style lookup of a type the world has none of, in a world of 10 characters.
void BM_RememberedMissInAFullWorld(benchmark::State& state) {
    BenchWorld bench;
    for (int i = 0; i < 10; ++i) MakeCharacter();
    engine::TypeLookup<Absent> lookup;
    for (auto _ : state) benchmark::DoNotOptimize(lookup.Find(*bench.world));
}
BENCHMARK(BM_RememberedMissInAFullWorld);

// The scan such a lookup would make each time without remembering the miss.
void BM_FindObjectOfTypeMiss(benchmark::State& state) {
    BenchWorld bench;
    for (int i = 0; i < 10; ++i) MakeCharacter();
    for (auto _ : state) benchmark::DoNotOptimize(bench.world->FindObjectOfType<Absent>());
}
BENCHMARK(BM_FindObjectOfTypeMiss);

}  // namespace
