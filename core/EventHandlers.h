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
// Entries of one receiver type and operation type in a row form a run, called by one loop; the
// first send after the list changed marks the runs again.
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
    // Calls the entries from `first` to `stop`, which share this caller: handlers of one receiver
    // type and operation type, as objects of one kind register them, cost one indirect call each
    // instead of two.
    using CallRun = void (*)(const List& list, std::size_t first, std::size_t stop, uint64_t changesAtStart,
                             T& message);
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
        // In the first entry of a run of entries with the same calls: the run's length. Marked
        // again by the first send after the list's entries moved or grew.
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
        State& state = engine::WorldLocal<State>::Get();
        state.m_handlers.push_back({.calls = CallsOf<Calling>(), .owner = owner, .identity = identity});
        ++state.live;
        state.runsMarked = false;
    }

    // Removes the last entry equal to the identity still visible; the others keep their order.
    static void Unregister(const HandlerIdentity& identity) {
        State& state = engine::WorldLocal<State>::Get();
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

    static std::size_t Count() { return engine::WorldLocal<State>::Get().live; }

    // Delivers to the list as it stands now, then pools the message: one world lookup per send.
    // Inlined into each send, where the message stays in a register and its empty owner costs nothing.
    [[gnu::always_inline]] static void Deliver(std::unique_ptr<T> message) {
        State& state = Current();
        if (!state.runsMarked) [[unlikely]] {
            MarkRuns(state);
        }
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
                    // A nested send may mark the runs again, lengthening the last past this send's end.
                    const std::size_t stop = std::min<std::size_t>(i + handler.runLength, count);
                    handler.calls->run(state.m_handlers, i, stop, changesAtStart, *message);
                    i = stop;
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
    static void Run(const List& list, std::size_t i, std::size_t stop, uint64_t changesAtStart, T& message) {
        do {
            const Handler& handler = list[i];
            if (handler.hiddenFrom > changesAtStart) [[likely]] {
                Calling::Call(handler, message);
            }
        } while (++i < stop);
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
        bool runsMarked = true;           // every entry's run length is up to date
        // Made before this state when it was not there yet, so it outlives it.
        typename EventPool<T>::Idle& pool = EventPool<T>::Current();
    };

    static State& Current() {
        // Find first: it is a few instructions, where Get carries the making of the state.
        if (State* state = engine::WorldLocal<State>::Find()) return *state;
        return engine::WorldLocal<State>::Get();
    }

    // Counts a running send; the last to end drops what was hidden meanwhile, even when a
    // handler's exception ends it.
    class Sending {
    public:
        explicit Sending(State& state) : m_state(state) { ++m_state.sending; }
        ~Sending() {
            if (--m_state.sending == 0 && m_state.hidden != 0) [[unlikely]] {
                DropHidden(m_state);
            }
        }
        Sending(const Sending&) = delete;
        Sending& operator=(const Sending&) = delete;

    private:
        State& m_state;
    };

    // Out of line, so that a send stays small enough to be inlined where it is made.
    [[gnu::noinline]] static void DropHidden(State& state) {
        std::erase_if(state.m_handlers, [](const Handler& h) { return h.hiddenFrom != kNeverHidden; });
        state.hidden = 0;
        state.runsMarked = false;
    }

    // Entries do not move while a send runs, so a nested send marking them changes no run that
    // an outer send is walking, except that the last may reach past its end.
    [[gnu::noinline]] static void MarkRuns(State& state) {
        List& list = state.m_handlers;
        for (std::size_t first = 0; first < list.size();) {
            std::size_t stop = first + 1;
            while (stop < list.size() && list[stop].calls == list[first].calls &&
                   stop - first < std::numeric_limits<uint32_t>::max()) {
                ++stop;
            }
            list[first].runLength = static_cast<uint32_t>(stop - first);
            first = stop;
        }
        state.runsMarked = true;
    }

    // Removes a visible entry: at once when no send runs, else by stamping it.
    static void Drop(State& state, std::size_t index, uint64_t hiddenFrom) {
        --state.live;
        if (state.sending == 0) {
            state.m_handlers.erase(state.m_handlers.begin() + static_cast<std::ptrdiff_t>(index));
            state.runsMarked = false;
            return;
        }
        ++state.hidden;
        state.m_handlers[index].hiddenFrom = hiddenFrom;
    }
};
