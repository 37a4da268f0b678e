#pragma once
// Idle message objects of one type, oldest first, one pool per type and world.
// The pool grows only while more messages of the type are out at once than were ever returned,
// and never shrinks, so steady-state sending allocates nothing.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/WorldLocal.h"

template <class T>
class EventPool {
public:
    EventPool() = delete;

    // A ring buffer rather than a deque: a deque frees and allocates blocks as it cycles. Its
    // size is a power of two, so wrapping is a mask.
    class Idle {
    public:
        std::unique_ptr<T> Take() { return count == 0 ? std::make_unique<T>() : PopFront(); }

        void Give(std::unique_ptr<T> message) {
            if (message) PushBack(std::move(message));
        }

    private:
        void PushBack(std::unique_ptr<T> message) {
            if (count == slots.size()) {
                Grow();
            }
            slots[(head + count) & (slots.size() - 1)] = std::move(message);
            ++count;
        }

        std::unique_ptr<T> PopFront() {
            std::unique_ptr<T> message = std::move(slots[head]);
            head = (head + 1) & (slots.size() - 1);
            --count;
            return message;
        }

        void Grow() {
            std::vector<std::unique_ptr<T>> grown(slots.empty() ? 4 : slots.size() * 2);
            for (std::size_t i = 0; i < count; ++i) {
                grown[i] = std::move(slots[(head + i) & (slots.size() - 1)]);
            }
            slots = std::move(grown);
            head = 0;
        }

        std::vector<std::unique_ptr<T>> slots;
        std::size_t head = 0;
        std::size_t count = 0;
    };

    // The oldest idle object, still carrying the payload of its last use, or a new one.
    static std::unique_ptr<T> Create() { return Current().Take(); }

    // Puts the object at the back of the pool; a null message is ignored.
    static void Release(std::unique_ptr<T> message) {
        if (message) {
            Current().Give(std::move(message));
        }
    }

    static void Reset() { Current() = Idle{}; }

    // The current world's pool of T; throws std::logic_error without a world.
    static Idle& Current() {
        // Find first: it is a few instructions, where Get carries the making of the state.
        if (State* state = engine::WorldLocal<State>::Find()) return state->_pool;
        return engine::WorldLocal<State>::Get()._pool;
    }

private:
    struct State {
        Idle _pool;
    };
};
