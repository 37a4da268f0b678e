#pragma once
// Idle message objects of one type, oldest first, one pool per type and thread.
// The pool grows only while more messages of the type are out at once than were ever returned,
// and never shrinks, so steady-state sending allocates nothing.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class EventPool {
public:
    EventPool() = delete;

    // The oldest idle object, still carrying the payload of its last use, or a new one.
    static std::unique_ptr<T> Create() {
        if (_pool.count == 0) {
            return std::make_unique<T>();
        }
        return _pool.PopFront();
    }

    // Puts the object at the back of the pool; a null message is ignored.
    static void Release(std::unique_ptr<T> message) {
        if (message) {
            _pool.PushBack(std::move(message));
        }
    }

    static void Reset() { _pool = Queue{}; }

private:
    // A ring buffer rather than a deque: a deque frees and allocates blocks as it cycles.
    struct Queue {
        std::vector<std::unique_ptr<T>> slots;
        std::size_t head = 0;
        std::size_t count = 0;

        void PushBack(std::unique_ptr<T> message) {
            if (count == slots.size()) {
                Grow();
            }
            slots[(head + count) % slots.size()] = std::move(message);
            ++count;
        }

        std::unique_ptr<T> PopFront() {
            std::unique_ptr<T> message = std::move(slots[head]);
            head = (head + 1) % slots.size();
            --count;
            return message;
        }

        void Grow() {
            std::vector<std::unique_ptr<T>> grown(slots.empty() ? 4 : slots.size() * 2);
            for (std::size_t i = 0; i < count; ++i) {
                grown[i] = std::move(slots[(head + i) % slots.size()]);
            }
            slots = std::move(grown);
            head = 0;
        }
    };

    inline static thread_local Queue _pool;
};
