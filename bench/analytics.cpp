// Game-thread cost of queueing a death measurement in the batch file, of flushing 1,000 lines this
// run queued (sent from memory) and of the first flush of a run, which reads 1,000 lines an
// earlier run left in the file; heap allocations of each.
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/GameObject.h"
#include "services/AnalyticsManager.h"
#include "services/EngineAnalyticsEventHandler.h"
#include "services/HostedAnalyticsEventHandler.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Ruvelle::Analytics::AnalyticsManager;
using Ruvelle::Analytics::SingleMeasurement;

struct BenchWorld : bench::BenchWorld {
    BenchWorld() : bench::BenchWorld("torvex-bench-analytics") { Restart(); }
    // A new manager, as a new run has.
    void Restart() {
        if (manager) engine::DestroyImmediate(manager->GetGameObject());
        manager = engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        world->Step(1.0f / 60.0f);
    }
    AnalyticsManager* manager = nullptr;
};

// Shaped as the local player's death: mode-prefixed name, map, body part, both weapons.
SingleMeasurement Death() {
    const SingleMeasurement::Handler sinks[] = {std::make_shared<EngineAnalyticsEventHandler>(),
                                                std::make_shared<Ruvelle::Analytics::HostedAnalyticsEventHandler>()};
    SingleMeasurement measurement("TDM_player_died", sinks, 2);
    measurement.AddParameter("map_name", 2);
    measurement.AddParameter("last_hit_body_part", "Head");
    measurement.AddParameter("killer_weapon", "Vanguard AR_3");
    measurement.AddParameter("victim_weapon", "Warden P9_1");
    return measurement;
}

void BM_QueueDeathMeasurement(benchmark::State& state) {
    BenchWorld bench;
    const SingleMeasurement death = Death();
    int queued = 0;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        bench.manager->TryToAddMeasurement(death);
        // Emptied now and then (off the clock) so the queue's bound never refuses a line.
        if (++queued == AnalyticsManager::kMaxQueuedLines / 2) {
            state.PauseTiming();
            bench.manager->DeleteAnalytics();
            engine::DataFiles::Current()->WaitForWrites();
            queued = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_queue"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QueueDeathMeasurement);

void BM_FlushThousandLines(benchmark::State& state) {
    BenchWorld bench;
    const SingleMeasurement death = Death();
    bench.manager->SendCollectedMeasurements();  // the run's first flush has read the file
    int64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) bench.manager->TryToAddMeasurement(death);
        engine::DataFiles::Current()->WaitForWrites();
        const int64_t before = bench::Allocations();
        state.ResumeTiming();
        bench.manager->SendCollectedMeasurements();
        state.PauseTiming();
        allocations += bench::Allocations() - before;
        engine::DataFiles::Current()->WaitForWrites();
        state.ResumeTiming();
    }
    state.counters["allocs_per_flush"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlushThousandLines)->Unit(benchmark::kMillisecond);

void BM_FirstFlushOfThousandLinesLeftInTheFile(benchmark::State& state) {
    BenchWorld bench;
    const SingleMeasurement death = Death();
    int64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.manager->DeleteAnalytics();
        for (int i = 0; i < 1000; ++i) bench.manager->TryToAddMeasurement(death);
        engine::DataFiles::Current()->WaitForWrites();
        bench.Restart();
        const int64_t before = bench::Allocations();
        state.ResumeTiming();
        bench.manager->SendCollectedMeasurements();
        state.PauseTiming();
        allocations += bench::Allocations() - before;
        engine::DataFiles::Current()->WaitForWrites();
        state.ResumeTiming();
    }
    state.counters["allocs_per_flush"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstFlushOfThousandLinesLeftInTheFile)->Unit(benchmark::kMillisecond);

}  // namespace
