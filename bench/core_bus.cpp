// Bus dispatch: one pooled message sent to 1, 4 and 16 member-function handlers, on plain
// receivers and on components (whose entries are checked for a destroyed receiver).
// "allocs_per_send" counts heap allocations per send in steady state; it must stay 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerLevelUp.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

namespace {

// The bus lives in a world.
struct BenchWorld {
    BenchWorld() : folder(std::filesystem::temp_directory_path() / "torvex-bench-bus") {
        std::filesystem::create_directories(folder);
        engine::WorldConfig config;
        config.dataDir = folder;
        config.logger = &logger;
        logger.SetConsoleEnabled(false);
        world = std::make_unique<engine::World>(config);
    }
    ~BenchWorld() {
        world.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    engine::Logger logger;
    std::unique_ptr<engine::World> world;
};

struct Receiver {
    int64_t total = 0;
    void OnLevelUp(const EventPlayerLevelUp& message) { total += message.Level(); }
};

class ReceiverComponent : public engine::Script {
public:
    int64_t total = 0;
    void OnLevelUp(const EventPlayerLevelUp& message) { total += message.Level(); }
};

void MeasureSends(benchmark::State& state) {
    EventManager::Send(EventPlayerLevelUp::Create(0));
    const int64_t before = bench::Allocations();
    int32_t level = 0;
    for (auto _ : state) {
        EventManager::Send(EventPlayerLevelUp::Create(++level));
    }
    const int64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_send"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_Send(benchmark::State& state) {
    BenchWorld bench;
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (Receiver& receiver : receivers) {
        EventManager::RegisterHandler<EventPlayerLevelUp>(&receiver, &Receiver::OnLevelUp);
    }
    MeasureSends(state);
    for (Receiver& receiver : receivers) {
        benchmark::DoNotOptimize(receiver.total);
        EventManager::UnregisterHandler<EventPlayerLevelUp>(&receiver, &Receiver::OnLevelUp);
    }
}

void BM_SendToComponents(benchmark::State& state) {
    BenchWorld bench;
    std::vector<ReceiverComponent*> receivers;
    for (int64_t i = 0; i < state.range(0); ++i) {
        receivers.push_back(engine::GameObject::Create("receiver")->AddComponent<ReceiverComponent>());
        EventManager::RegisterHandler<EventPlayerLevelUp>(receivers.back(), &ReceiverComponent::OnLevelUp);
    }
    MeasureSends(state);
    for (ReceiverComponent* receiver : receivers) benchmark::DoNotOptimize(receiver->total);
}

}  // namespace

BENCHMARK(BM_Send)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_SendToComponents)->Arg(1)->Arg(4)->Arg(16);
