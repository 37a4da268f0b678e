// Bus dispatch: one pooled message sent to 1, 4 and 16 member-function handlers.
// "allocs_per_send" counts heap allocations per send in steady state; it must stay 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/EventManager.h"
#include "core/events/EventPlayerLevelUp.h"

namespace {

thread_local int64_t t_allocations = 0;

void* Allocate(std::size_t size) {
    ++t_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    ++t_allocations;
    void* memory = nullptr;
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (posix_memalign(&memory, align, size == 0 ? 1 : size) != 0) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

// Every form is replaced so that allocation and release always pair up, sanitizers or not.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, alignment, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

struct Receiver {
    int64_t total = 0;
    void OnLevelUp(const EventPlayerLevelUp& message) { total += message.Level(); }
};

void BM_Send(benchmark::State& state) {
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (Receiver& receiver : receivers) {
        EventManager::RegisterHandler<EventPlayerLevelUp>(&receiver, &Receiver::OnLevelUp);
    }
    EventManager::Send(EventPlayerLevelUp::Create(0));

    const int64_t before = t_allocations;
    int32_t level = 0;
    for (auto _ : state) {
        EventManager::Send(EventPlayerLevelUp::Create(++level));
    }
    const int64_t allocations = t_allocations - before;

    state.counters["allocs_per_send"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    for (Receiver& receiver : receivers) {
        benchmark::DoNotOptimize(receiver.total);
        EventManager::UnregisterHandler<EventPlayerLevelUp>(&receiver, &Receiver::OnLevelUp);
    }
}

}  // namespace

BENCHMARK(BM_Send)->Arg(1)->Arg(4)->Arg(16);
