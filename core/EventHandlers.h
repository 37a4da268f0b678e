#pragma once
// The handler list of one message type, per world. The list is never changed in place:
// registration and removal store a new list, so a send keeps iterating the list it took.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/WorldLocal.h"

template <class T>
class EventManager::EventHandlers {
public:
    struct Handler {
        HandlerIdentity identity;
        std::function<void(T&)> callback;
        // Set when the receiver is an engine object: once it is gone the entry is skipped.
        std::shared_ptr<const engine::ObjectControl> receiver;
    };

    EventHandlers() = delete;

    static void Register(Handler handler) {
        State& state = engine::WorldLocal<State>::Get();
        auto next = std::make_shared<List>();
        if (state.m_handlers) {
            next->reserve(state.m_handlers->size() + 1);
            *next = *state.m_handlers;
        }
        next->push_back(std::move(handler));
        state.m_handlers = std::move(next);
    }

    // Removes the last entry equal to the identity; the others keep their order.
    static void Unregister(const HandlerIdentity& identity) {
        State& state = engine::WorldLocal<State>::Get();
        if (!state.m_handlers) {
            return;
        }
        const List& current = *state.m_handlers;
        for (std::size_t i = current.size(); i-- > 0;) {
            if (current[i].identity == identity) {
                state.m_handlers = Without(current, [&](std::size_t j, const Handler&) { return j == i; });
                return;
            }
        }
    }

    // Drops every entry of a receiver that is gone. Quiet without a world or a list: it runs
    // from the receiver's destructor, possibly while the world is being torn down.
    static void Forget(const engine::ObjectControl* receiver) {
        State* state = engine::WorldLocal<State>::Find();
        if (!state || !state->m_handlers) {
            return;
        }
        const auto isReceiver = [receiver](std::size_t, const Handler& h) { return h.receiver.get() == receiver; };
        for (const Handler& handler : *state->m_handlers) {
            if (isReceiver(0, handler)) {
                state->m_handlers = Without(*state->m_handlers, isReceiver);
                return;
            }
        }
    }

    static std::size_t Count() {
        const State& state = engine::WorldLocal<State>::Get();
        return state.m_handlers ? state.m_handlers->size() : 0;
    }

    // Delivers to the list as it stands now, then pools the message: one world lookup per send.
    static void Deliver(std::unique_ptr<T> message) {
        State& state = engine::WorldLocal<State>::Get();
        if (const std::shared_ptr<const List> taken = state.m_handlers) {
            for (const Handler& handler : *taken) {
                // A receiver destroyed earlier in this send is no longer in the stored list, but
                // is still in the one taken.
                if (handler.receiver && handler.receiver->object == nullptr) {
                    continue;
                }
                handler.callback(*message);
            }
        }
        // A throwing handler skips the release: the message dies with this frame instead.
        state.pool.Give(std::move(message));
    }

private:
    using List = std::vector<Handler>;

    struct State {
        // Null when no handler is registered.
        std::shared_ptr<const List> m_handlers;
        // Made before this state when it was not there yet, so it outlives it.
        typename EventPool<T>::Idle& pool = EventPool<T>::Current();
    };

    template <class Drop>
    static std::shared_ptr<const List> Without(const List& current, const Drop& drop) {
        auto next = std::make_shared<List>();
        next->reserve(current.size());
        for (std::size_t j = 0; j < current.size(); ++j) {
            if (!drop(j, current[j])) {
                next->push_back(current[j]);
            }
        }
        if (next->empty()) {
            return nullptr;
        }
        return next;
    }
};
