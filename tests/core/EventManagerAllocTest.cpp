// Steady-state sending must not touch the heap. Allocations are counted on the calling thread
// only while a flag is set; with AddressSanitizer through its allocation hook (so no other test
// in this executable loses the sanitizer's own operator new), without it by replacing operator new.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/EventManager.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventPlayerLevelUp.h"
#include "tests/support/WorldFixture.h"

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;

void CountAllocation() {
    if (t_counting) {
        ++t_allocations;
    }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, size_t) {
    CountAllocation();
}

void OnFree(const volatile void*) {}

void StartCounting() {
    // The hook is process-wide and the sanitizer has only a few slots: install it once.
    static const bool kHookInstalled = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    ASSERT_TRUE(kHookInstalled) << "the sanitizer's allocation hook could not be installed";
    t_allocations = 0;
    t_counting = true;
}

}  // namespace

#else

void* operator new(std::size_t size) {
    CountAllocation();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

void StartCounting() {
    t_allocations = 0;
    t_counting = true;
}

}  // namespace

#endif

namespace {

long StopCounting() {
    t_counting = false;
    return t_allocations;
}

struct Listener {
    long total = 0;

    void OnLevelUp(EventPlayerLevelUp& message) {
        total += message.Level();
        EventManager::Send(EventEarnVirtualCurrency::Create("SoftCurrency", message.Level(), 2));
    }
    void OnEarn(const EventEarnVirtualCurrency& message) { total += message.Value(); }
    void OnLevelUpAgain(const EventPlayerLevelUp& message) const { (void)message; }
};

void OnEarnFree(const EventEarnVirtualCurrency& message) {
    (void)message;
}

}  // namespace

WORLD_TEST(BusAllocation, SteadyStateSendsAllocateNothing) {
    Listener listener;
    EventManager::RegisterHandler<EventPlayerLevelUp>(&listener, &Listener::OnLevelUp);
    EventManager::RegisterHandler<EventPlayerLevelUp>(&listener, &Listener::OnLevelUpAgain);
    EventManager::RegisterHandler<EventEarnVirtualCurrency>(&listener, &Listener::OnEarn);
    EventManager::RegisterHandler<EventEarnVirtualCurrency>(&OnEarnFree);

    // The first send fills both pools; every later one reuses their objects.
    EventManager::Send(EventPlayerLevelUp::Create(1));

    StartCounting();
    for (int level = 2; level < 1002; ++level) {
        EventManager::Send(EventPlayerLevelUp::Create(level));
    }
    const long allocations = StopCounting();

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(listener.total, 2L * (1001L * 1002L / 2));
}

WORLD_TEST(BusAllocation, CounterSeesHeapAllocations) {
    // Guards the test above against a counter that never counts.
    StartCounting();
    auto block = std::make_unique<std::string>(64, 'x');
    const long allocations = StopCounting();
    EXPECT_GE(allocations, 1);
}
