#pragma once
// The handler list of one message type, per world.
//
// A send walks the list in place, by index, up to the length it had when the send began; so a
// handler registered during a send lands past that end and first runs on the next one. Entries
// are never moved while a send of the type runs: one removed meanwhile is only stamped with the
// change counter, which hides it from sends begun after the removal and keeps it for those
// already running. A destroyed receiver's entries are stamped to hide from every send. The
// stamped entries are dropped once the outermost send ends. So neither a send nor a change
// copies the list, and a change allocates only when the list outgrows every earlier length.
// Entries of one receiver type and operation type in a row form a run, called by one loop; a
// registration lengthens the last run or starts one, and a removal marks the runs again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/WorldLocal.h"

template <class T>
class EventManager::EventHandlers {
public:
    struct Handler;
    using List = std::vector<Handler>;
    // Calls one entry.
    using CallOne = void (*)(const Handler& handler, T& message);
    // Calls the entries from `first` to `stop`, which share this caller, and returns `stop`:
    // handlers of one receiver type and operation type, as objects of one kind register them,
    // are called from one loop.
    using CallRun = std::size_t (*)(const List& list, std::size_t first, std::size_t stop,
                                    uint64_t changesAtStart, T& message);
    // The two ways of calling the entries of one receiver type and operation type; one constant a type.
    struct Calls {
        CallOne one;
        CallRun run;
    };

    struct Handler {
        const Calls* calls = nullptr;
        // Visible to a send whose change count at its start is below this.
        uint64_t hiddenFrom = kNeverHidden;
        // Set when the receiver is an engine object: the key its destruction is reported under.
        const engine::Object* owner = nullptr;
        HandlerIdentity identity;
        // In the first entry of a run of entries with the same calls: the run's length.
        uint32_t runLength = 1;
    };

    // How an entry is called: its values are read before the call, as the list may grow under it.
    template <class Receiver, class Operation>
    struct MemberCall {
        static void Call(const Handler& handler, T& message) {
            Operation operation;
            std::memcpy(&operation, handler.identity.OperationBytes().data(), sizeof(Operation));
            Receiver* receiver = static_cast<Receiver*>(const_cast<void*>(handler.identity.ReceiverAddress()));
            (receiver->*operation)(message);
        }
    };
    // The member function is part of the caller, so a run of these is one loop of direct calls.
    template <class Receiver, auto Operation>
    struct BoundCall {
        static void Call(const Handler& handler, T& message) {
            Receiver* receiver = static_cast<Receiver*>(const_cast<void*>(handler.identity.ReceiverAddress()));
            (receiver->*Operation)(message);
        }
    };
    template <class Function>
    struct FunctionCall {
        static void Call(const Handler& handler, T& message) {
            Function function;
            std::memcpy(&function, handler.identity.OperationBytes().data(), sizeof(Function));
            function(message);
        }
    };

    EventHandlers() = delete;
    // A power of two, so indexing and counting the list are shifts.
    static_assert(sizeof(Handler) == 64);

    template <class Calling>
    static void Register(const HandlerIdentity& identity, const engine::Object* owner) {
        State& state = Current();
        List& list = state.m_handlers;
        const Calls* calls = CallsOf<Calling>();
        list.push_back({.calls = calls, .owner = owner, .identity = identity});
        ++state.live;
        // A send running meanwhile stops at the length it took, whatever the run's length says.
        Handler& last = list[state.lastRun];
        if (list.size() > 1 && last.calls == calls && last.runLength < std::numeric_limits<uint32_t>::max()) {
            ++last.runLength;
        } else {
            state.lastRun = list.size() - 1;
        }
    }

    // Removes the last entry equal to the identity still visible; the others keep their order.
    static void Unregister(const HandlerIdentity& identity) {
        State& state = Current();
        List& list = state.m_handlers;
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i].hiddenFrom == kNeverHidden && list[i].identity == identity) {
                Drop(state, i, ++state.changes);
                return;
            }
        }
    }

    // Drops every entry of a receiver that is gone. Quiet without a world or a list: it runs
    // from the receiver's destructor, possibly while the world is being torn down.
    static void Forget(const engine::Object* receiver) {
        State* state = engine::WorldLocal<State>::Find();
        if (!state) {
            return;
        }
        List& list = state->m_handlers;
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i].owner != receiver) {
                continue;
            }
            if (list[i].hiddenFrom == kNeverHidden) {
                Drop(*state, i, kHiddenFromAll);
            } else {
                list[i].hiddenFrom = kHiddenFromAll;  // removed earlier in a running send
            }
        }
    }

    static std::size_t Count() { return Current().live; }

    // Delivers to the list as it stands now, then pools the message: one world lookup per send.
    // Inlined into each send, where the message stays in a register and its empty owner costs nothing.
    [[gnu::always_inline]] static void Deliver(std::unique_ptr<T> message) {
        State& state = Current();
        if (const std::size_t count = state.m_handlers.size(); count != 0) {
            const uint64_t changesAtStart = state.changes;
            const Sending sending(state);
            std::size_t i = 0;
            do {
                const Handler& handler = state.m_handlers[i];
                if (handler.runLength == 1) {
                    if (handler.hiddenFrom > changesAtStart) {
                        handler.calls->one(handler, *message);
                    }
                    ++i;
                } else {
                    // A registration in this send may lengthen the last run past this send's end.
                    i = handler.calls->run(state.m_handlers, i, std::min<std::size_t>(i + handler.runLength, count),
                                           changesAtStart, *message);
                }
            } while (i < count);
        }
        // A throwing handler skips this: the message dies with this frame instead.
        state.pool.Put(message.release());
    }

private:
    static constexpr uint64_t kNeverHidden = std::numeric_limits<uint64_t>::max();
    static constexpr uint64_t kHiddenFromAll = 0;

    template <class Calling>
    static std::size_t Run(const List& list, std::size_t i, std::size_t stop, uint64_t changesAtStart,
                           T& message) {
        do {
            const Handler& handler = list[i];
            if (handler.hiddenFrom > changesAtStart) [[likely]] {
                Calling::Call(handler, message);
            }
        } while (++i < stop);
        return stop;
    }

    template <class Calling>
    static const Calls* CallsOf() {
        static constexpr Calls calls{&Calling::Call, &Run<Calling>};
        return &calls;
    }

    struct State {
        List m_handlers;  // in registration order, hidden ones included while sending
        std::size_t live = 0;             // entries not hidden
        std::size_t hidden = 0;           // entries waiting for the outermost send to end
        uint64_t changes = 0;             // removals so far
        uint32_t sending = 0;             // sends of the type now running
        std::size_t lastRun = 0;          // the first entry of the last run
        // Made before this state when it was not there yet, so it outlives it.
        typename EventPool<T>::Idle& pool = EventPool<T>::Current();
    };

    static State& Current() { return engine::WorldLocal<State>::Get(); }

    // Counts a running send; the last to end drops what was hidden meanwhile, even when a
    // handler's exception ends it. The count is put back as it was rather than counted down, so
    // that one send's count waits on the last one's through memory once, not twice.
    class Sending {
    public:
        explicit Sending(State& state) : m_state(state), m_outer(state.sending) { m_state.sending = m_outer + 1; }
        ~Sending() {
            m_state.sending = m_outer;
            if (m_state.hidden != 0 && m_outer == 0) [[unlikely]] {
                DropHidden(m_state);
            }
        }
        Sending(const Sending&) = delete;
        Sending& operator=(const Sending&) = delete;

    private:
        State& m_state;
        const uint32_t m_outer;  // sends of the type running around this one
    };

    // Out of line, so that a send stays small enough to be inlined where it is made.
    [[gnu::noinline]] static void DropHidden(State& state) {
        std::erase_if(state.m_handlers, [](const Handler& h) { return h.hiddenFrom != kNeverHidden; });
        state.hidden = 0;
        MarkRuns(state);
    }

    // Only when no send runs: entries move only then.
    [[gnu::noinline]] static void MarkRuns(State& state) {
        List& list = state.m_handlers;
        for (std::size_t first = 0; first < list.size();) {
            std::size_t stop = first + 1;
            while (stop < list.size() && list[stop].calls == list[first].calls &&
                   stop - first < std::numeric_limits<uint32_t>::max()) {
                ++stop;
            }
            list[first].runLength = static_cast<uint32_t>(stop - first);
            state.lastRun = first;
            first = stop;
        }
        if (list.empty()) state.lastRun = 0;
    }

    // Erases an entry and shortens its run; a run left empty is gone. Two runs of the same kind
    // may end up side by side, which costs a call and changes nothing else.
    static void EraseAt(State& state, std::size_t index) {
        List& list = state.m_handlers;
        std::size_t head = 0;
        std::size_t previous = 0;
        while (head + list[head].runLength <= index) {
            previous = head;
            head += list[head].runLength;
        }
        const uint32_t length = list[head].runLength - 1;
        if (length == 0 && head == state.lastRun) {
            state.lastRun = previous;
        } else if (state.lastRun > index) {
            --state.lastRun;
        }
        if (length != 0) {
            // When the first entry goes, the next one leads the run.
            list[index == head ? head + 1 : head].runLength = length;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Removes a visible entry: at once when no send runs, else by stamping it.
    static void Drop(State& state, std::size_t index, uint64_t hiddenFrom) {
        --state.live;
        if (state.sending == 0) {
            EraseAt(state, index);
            return;
        }
        ++state.hidden;
        state.m_handlers[index].hiddenFrom = hiddenFrom;
    }
};
