#pragma once
// Routines: C++20 coroutines owned by a script and resumed by the world's frame.
//
//   Routine Blink() { while (true) { co_await WaitForSeconds(0.5f); Toggle(); } }
//   StartRoutine(Blink());
//
// A routine can wait on game time (scaled), real time, the next frame, the end of the frame,
// a predicate, or another routine (`co_await Child();` runs the child and resumes when it ends).
//
// g++ 12 destroys a lambda temporary written inside a co_await expression twice. A predicate
// that captures anything owning memory must be named first:
//   engine::WaitUntil ready([name] { return Loaded(name); });
//   co_await ready;
#include <array>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Script;
struct RoutineState;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until };

// The memory of routine frames and states: free lists by size class, one set per world, so that
// starting routines in steady state allocates nothing. Every block is a plain heap block of its
// class's size, so any world's lists may take it back, and without a world it goes to the heap.
class RoutineMemory {
public:
    RoutineMemory() = default;
    RoutineMemory(const RoutineMemory&) = delete;
    RoutineMemory& operator=(const RoutineMemory&) = delete;
    ~RoutineMemory();

    static void* Allocate(std::size_t size);
    static void Release(void* block, std::size_t size) noexcept;

    // Idle blocks kept per size class; the rest go back to the heap.
    static constexpr std::size_t kIdleLimit = 256;

private:
    static constexpr std::size_t kGrain = 64;
    static constexpr std::size_t kClasses = 16;  // blocks up to 1 KiB; larger frames use the heap
    struct FreeBlock {
        FreeBlock* next;
    };
    static RoutineMemory* Current();

    std::array<FreeBlock*, kClasses> m_free{};
    std::array<std::size_t, kClasses> m_idle{};
};

template <class U>
struct RoutineAllocator {
    using value_type = U;
    RoutineAllocator() = default;
    template <class V>
    RoutineAllocator(const RoutineAllocator<V>&) noexcept {}
    U* allocate(std::size_t n) {
        static_assert(alignof(U) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        return static_cast<U*>(RoutineMemory::Allocate(n * sizeof(U)));
    }
    void deallocate(U* p, std::size_t n) noexcept { RoutineMemory::Release(p, n * sizeof(U)); }
    template <class V>
    bool operator==(const RoutineAllocator<V>&) const noexcept {
        return true;
    }
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        static void* operator new(std::size_t size) { return RoutineMemory::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { RoutineMemory::Release(frame, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }

    // Awaiting a routine from another routine: the child runs at once, the parent resumes when it ends.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        m_handle.promise().state = parent.promise().state;
        m_handle.promise().continuation = parent;
        return m_handle;
    }
    void await_resume();

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : m_handle(h) {}
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle m_handle;
};

// Per top-level routine: where it waits and what it waits for.
struct RoutineState {
    Script* owner = nullptr;
    std::shared_ptr<struct ObjectControl> ownerControl;
    Routine::Handle root;
    std::coroutine_handle<> resumePoint;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    int32_t waitFrame = 0;
    uint64_t waitSeq = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool stopped = false;
    bool finished = false;

    void Suspend(std::coroutine_handle<> at, WaitKind kind, double untilTime = 0.0);
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : m_state(std::move(state)) {}
    // True while the routine has neither finished nor been stopped.
    bool Running() const;
    std::shared_ptr<RoutineState> Lock() const { return m_state.lock(); }

private:
    std::weak_ptr<RoutineState> m_state;
};

namespace detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds : detail::WaitBase {
    explicit WaitForSeconds(float s) : seconds(s) {}
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        Suspend(h, h.promise().state);
    }
    void Suspend(std::coroutine_handle<> h, RoutineState* state) const;
    float seconds;
};

struct WaitForSecondsRealtime : detail::WaitBase {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        Suspend(h, h.promise().state);
    }
    void Suspend(std::coroutine_handle<> h, RoutineState* state) const;
    float seconds;
};

struct NextFrame : detail::WaitBase {
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        h.promise().state->Suspend(h, WaitKind::NextFrame);
    }
};

struct WaitForEndOfFrame : detail::WaitBase {
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        h.promise().state->Suspend(h, WaitKind::EndOfFrame);
    }
};

// Resumes in the first later frame in which the predicate holds (checked once per frame).
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        h.promise().state->predicate = std::move(predicate);
        h.promise().state->Suspend(h, WaitKind::Until);
    }
    std::function<bool()> predicate;
};

// The world's list of running routines, resumed in the order they were started.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(Script* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Script* owner);
    // Resumes time and frame waits (end-of-frame waits when endOfFrame is set).
    void ResumeDue(bool endOfFrame);
    size_t Count() const { return m_routines.size(); }
    uint64_t NextSeq() { return ++m_seq; }

private:
    friend class RoutineMemory;
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    bool Due(const RoutineState& state, bool endOfFrame, uint64_t seqLimit) const;

    RoutineMemory m_memory;  // first, so it outlives the frames destroyed with the scheduler
    std::vector<std::shared_ptr<RoutineState>> m_routines;
    uint64_t m_seq = 0;
    int m_resumeDepth = 0;
};

}  // namespace engine
