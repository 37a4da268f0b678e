#pragma once
// Counts heap allocations made on the calling thread between StartCounting and StopCounting.
// Include it in exactly one file of a test program. With AddressSanitizer it counts through the
// sanitizer's allocation hook (so the program keeps the sanitizer's own operator new); without
// it, by replacing operator new.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace torvex::test::allocation_count {

inline thread_local bool t_counting = false;
inline thread_local long t_allocations = 0;

inline void CountAllocation() {
    if (t_counting) {
        ++t_allocations;
    }
}

}  // namespace torvex::test::allocation_count

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace torvex::test {

inline void StartCounting() {
    // The hook is process-wide and the sanitizer has only a few slots: install it once.
    static const bool kHookInstalled = __sanitizer_install_malloc_and_free_hooks(
                                           [](const volatile void*, size_t) { allocation_count::CountAllocation(); },
                                           [](const volatile void*) {}) != 0;
    ASSERT_TRUE(kHookInstalled) << "the sanitizer's allocation hook could not be installed";
    allocation_count::t_allocations = 0;
    allocation_count::t_counting = true;
}

}  // namespace torvex::test

#else

void* operator new(std::size_t size) {
    torvex::test::allocation_count::CountAllocation();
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

namespace torvex::test {

inline void StartCounting() {
    allocation_count::t_allocations = 0;
    allocation_count::t_counting = true;
}

}  // namespace torvex::test

#endif

namespace torvex::test {

// The allocations counted since StartCounting.
inline long StopCounting() {
    allocation_count::t_counting = false;
    return allocation_count::t_allocations;
}

}  // namespace torvex::test
