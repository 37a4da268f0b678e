// Cost of a frame with many scripts, of starting a routine and of a log line; heap allocations.
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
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

}  // namespace
