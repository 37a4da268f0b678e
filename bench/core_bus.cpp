// Bus dispatch against a bare loop over std::function, and the cost of a registration.
// One pooled message goes to 1, 4, 16 and 64 member-function handlers, on plain receivers and on
// components (whose entries go with the component), registered with the member function as an
// argument or as a template argument ("Bound"). The bare loop calls the same member function
// through std::functions with a small capture, held in a vector, with no pool and no world: the
// floor a bus can approach. "allocs_per_send" and "allocs_per_pair" count heap allocations per
// iteration in steady state; both must stay 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerLevelUp.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

namespace {

// The benchmarks' world.
struct BenchWorld : bench::BenchWorld {
    BenchWorld() : bench::BenchWorld("torvex-bench-bus") {}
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

void CountPerIteration(benchmark::State& state, const char* name, int64_t allocations) {
    state.counters[name] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void MeasureSends(benchmark::State& state) {
    EventManager::Send(EventPlayerLevelUp::Create(0));
    const int64_t before = bench::Allocations();
    int32_t level = 0;
    for (auto _ : state) {
        EventManager::Send(EventPlayerLevelUp::Create(++level));
    }
    CountPerIteration(state, "allocs_per_send", bench::Allocations() - before);
}

void BM_BareFunctionLoop(benchmark::State& state) {
    BenchWorld bench;  // for the one message's pool only
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(const EventPlayerLevelUp&)>> handlers;
    for (Receiver& receiver : receivers) {
        handlers.emplace_back([r = &receiver](const EventPlayerLevelUp& message) { r->OnLevelUp(message); });
    }
    const std::unique_ptr<EventPlayerLevelUp> message = EventPlayerLevelUp::Create(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(message.get());
        for (const auto& handler : handlers) handler(*message);
        benchmark::ClobberMemory();
    }
    for (Receiver& receiver : receivers) benchmark::DoNotOptimize(receiver.total);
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

// The same receivers, registered with the member function as a template argument.
void BM_SendBound(benchmark::State& state) {
    BenchWorld bench;
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (Receiver& receiver : receivers) {
        EventManager::RegisterHandler<EventPlayerLevelUp, &Receiver::OnLevelUp>(&receiver);
    }
    MeasureSends(state);
    for (Receiver& receiver : receivers) {
        benchmark::DoNotOptimize(receiver.total);
        EventManager::UnregisterHandler<EventPlayerLevelUp, &Receiver::OnLevelUp>(&receiver);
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

// One more component registers on a list of range(0) and unregisters again, as an object that
// subscribes while it lives does.
void BM_RegisterAndUnregister(benchmark::State& state) {
    BenchWorld bench;
    std::vector<ReceiverComponent*> receivers;
    for (int64_t i = 0; i <= state.range(0); ++i) {
        receivers.push_back(engine::GameObject::Create("receiver")->AddComponent<ReceiverComponent>());
    }
    for (int64_t i = 0; i < state.range(0); ++i) {
        EventManager::RegisterHandler<EventPlayerLevelUp>(receivers[static_cast<std::size_t>(i)],
                                                          &ReceiverComponent::OnLevelUp);
    }
    ReceiverComponent* extra = receivers.back();
    EventManager::RegisterHandler<EventPlayerLevelUp>(extra, &ReceiverComponent::OnLevelUp);
    EventManager::UnregisterHandler<EventPlayerLevelUp>(extra, &ReceiverComponent::OnLevelUp);
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        EventManager::RegisterHandler<EventPlayerLevelUp>(extra, &ReceiverComponent::OnLevelUp);
        EventManager::UnregisterHandler<EventPlayerLevelUp>(extra, &ReceiverComponent::OnLevelUp);
    }
    CountPerIteration(state, "allocs_per_pair", bench::Allocations() - before);
}

}  // namespace

BENCHMARK(BM_BareFunctionLoop)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_Send)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_SendBound)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_SendToComponents)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_RegisterAndUnregister)->Arg(64);
