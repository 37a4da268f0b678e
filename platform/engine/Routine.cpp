/*
 * Runs scripts' coroutines and recycles the memory of their frames. Start wraps a routine in a
 * shared state and runs it to its first wait; each wait records the suspended coroutine, which may
 * be a nested child, in that state, and ResumeDue later resumes the states that are due. A stopped
 * routine loses its frame at once or, if it is running, when control returns to Resume. Its list
 * entry stays until a ResumeDue pass that is not nested in a running routine ends.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <new>
#include <utility>

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    // Returning the parent's handle resumes it without growing the stack. A root has no
    // continuation, so control goes back to Resume.
    if (h.promise().continuation) return h.promise().continuation;
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

void Routine::await_resume() {
    // A child's exception surfaces in the parent at its co_await, and climbs to the root unless
    // caught.
    if (m_handle && m_handle.promise().exception) std::rethrow_exception(m_handle.promise().exception);
}

RoutineMemory::~RoutineMemory() {
    for (FreeBlock*& head : m_free) {
        while (head) ::operator delete(std::exchange(head, head->next));
    }
}

RoutineMemory* RoutineMemory::Current() {
    World* world = World::Current();
    return world ? &world->Routines().m_memory : nullptr;
}

void* RoutineMemory::Allocate(std::size_t size) {
    // Rounds up to a class: 100 bytes give index 2, a 128-byte block kept in list 1.
    const std::size_t index = (size + kGrain - 1) / kGrain;
    if (index == 0 || index > kClasses) return ::operator new(size);
    // Blocks are always made at their class's size, so whichever list takes one back can reuse it.
    RoutineMemory* memory = Current();
    if (memory) {
        if (FreeBlock* block = memory->m_free[index - 1]) {
            memory->m_free[index - 1] = block->next;
            --memory->m_idle[index - 1];
            return block;
        }
    }
    return ::operator new(index * kGrain);
}

void RoutineMemory::Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t index = (size + kGrain - 1) / kGrain;
    RoutineMemory* memory = (index == 0 || index > kClasses) ? nullptr : Current();
    // The caller must pass the size it allocated with, or the block would join the wrong list.
    if (!memory || memory->m_idle[index - 1] >= kIdleLimit) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = memory->m_free[index - 1];
    memory->m_free[index - 1] = free;
    ++memory->m_idle[index - 1];
}

void RoutineState::Suspend(std::coroutine_handle<> at, WaitKind kind, double untilTime) {
    World& world = World::Get();
    resumePoint = at;
    wait = kind;
    until = untilTime;
    // Due compares this frame number, so even a wait of zero seconds lasts until a later frame.
    waitFrame = world.GetTime().frameCount;
    waitSeq = world.Routines().NextSeq();
}

void WaitForSeconds::Suspend(std::coroutine_handle<> h, RoutineState* state) const {
    state->Suspend(h, WaitKind::Seconds, World::Get().GetTime().timeExact + seconds);
}

void WaitForSecondsRealtime::Suspend(std::coroutine_handle<> h, RoutineState* state) const {
    state->Suspend(h, WaitKind::SecondsRealtime, World::Get().GetTime().unscaledTimeExact + seconds);
}

bool RoutineHandle::Running() const {
    auto state = m_state.lock();
    return state && !state->stopped && !state->finished;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : m_routines) {
        if (state->root) {
            state->root.destroy();
            state->root = {};
        }
    }
}

RoutineHandle RoutineScheduler::Start(Script* owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto state = std::allocate_shared<RoutineState>(RoutineAllocator<RoutineState>());
    state->owner = owner;
    state->ownerControl = owner->Control();
    state->root = routine.Release();
    state->root.promise().state = state.get();
    state->resumePoint = state->root;
    // Listed before the first part runs, so a StopAll made inside that part finds it.
    m_routines.push_back(state);
    Resume(*state);
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(RoutineState& state) {
    state.running = true;
    state.wait = WaitKind::None;
    ++m_resumeDepth;
    state.resumePoint.resume();
    --m_resumeDepth;
    state.running = false;
    // Stop only sets the flag on a running routine, because its frame is still executing; the
    // frame is destroyed here, once it has suspended.
    if (state.root && state.root.done()) {
        Finish(state);
    } else if (state.stopped && state.root) {
        state.root.destroy();
        state.root = {};
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    // The promise lives inside the frame, so the exception is copied out before the frame goes.
    std::exception_ptr error = state.root.promise().exception;
    state.root.destroy();
    state.root = {};
    state.finished = true;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            LogException(e);
        } catch (...) {
            LogError("A routine ended with an unknown exception");
        }
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto state = handle.Lock();
    if (!state || state->stopped || state->finished) return;
    state->stopped = true;
    if (!state->running && state->root) {
        state->root.destroy();
        state->root = {};
    }
}

void RoutineScheduler::StopAll(const Script* owner) {
    // Goes by index because destroying a frame runs its locals' destructors, which may start
    // routines and grow the list.
    for (size_t i = 0; i < m_routines.size(); ++i) {
        RoutineState& state = *m_routines[i];
        if (state.owner != owner || state.stopped || state.finished) continue;
        state.stopped = true;
        if (!state.running && state.root) {
            state.root.destroy();
            state.root = {};
        }
    }
}

bool RoutineScheduler::Due(const RoutineState& state, bool endOfFrame, uint64_t seqLimit) const {
    // With m_seq at 7 the limit is 8: a wait made during this pass gets 8 or more and is left for
    // a later pass.
    if (endOfFrame) return state.wait == WaitKind::EndOfFrame && state.waitSeq < seqLimit;
    const auto& time = World::Get().GetTime();
    if (state.waitFrame >= time.frameCount) return false;
    switch (state.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return time.timeExact >= state.until;
        case WaitKind::SecondsRealtime: return time.unscaledTimeExact >= state.until;
        case WaitKind::Until: return !state.predicate || state.predicate();
        case WaitKind::EndOfFrame:
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue(bool endOfFrame) {
    const uint64_t seqLimit = m_seq + 1;
    // Routines started during this pass already ran their first part; they wait for the next one.
    const size_t count = m_routines.size();
    for (size_t i = 0; i < count; ++i) {
        // Entries are only erased below, after the pass, so the state outlives this iteration.
        RoutineState* state = m_routines[i].get();
        if (state->stopped || state->finished || state->running || !state->root) continue;
        // The owner pointer is used only while its control block still has an object. An inactive
        // owner ends the routine for good; it is not paused.
        Script* owner = state->ownerControl->object ? state->owner : nullptr;
        if (!owner || owner->IsDestroying() || !owner->GetGameObject()->ActiveInHierarchy()) {
            state->stopped = true;
            state->root.destroy();
            state->root = {};
            continue;
        }
        if (!Due(*state, endOfFrame, seqLimit)) continue;
        // Cleared before resuming, since the routine may set a new predicate as it runs.
        if (state->wait == WaitKind::Until) state->predicate = nullptr;
        Resume(*state);
    }
    // A pass nested in a running routine must not erase, as the outer pass still relies on its
    // indexes and state pointers.
    if (m_resumeDepth == 0) {
        std::erase_if(m_routines, [](const std::shared_ptr<RoutineState>& s) { return s->stopped || s->finished; });
    }
}

}  // namespace engine
