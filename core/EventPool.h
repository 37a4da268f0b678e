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

    // The oldest idle object sits in `m_oldest`, the others in a ring buffer behind it: most
    // sends take back the one message the last send gave, and that costs a load and a store.
    // The ring is empty whenever `m_oldest` is. A ring rather than a deque: a deque frees and
    // allocates blocks as it cycles. Its size is a power of two, so wrapping is a mask; its two
    // ends are counters that only grow.
    class Idle {
    public:
        Idle() = default;
        Idle(Idle&& other) noexcept { Swap(other); }
        Idle& operator=(Idle&& other) noexcept {
            Idle gone(std::move(other));
            Swap(gone);
            return *this;
        }
        Idle(const Idle&) = delete;
        Idle& operator=(const Idle&) = delete;
        ~Idle() {
            delete m_oldest;
            for (std::size_t i = m_front; i != m_back; ++i) delete m_slots[i & m_mask];
        }

        std::unique_ptr<T> Take() {
            T* message = m_oldest;
            if (message == nullptr) [[unlikely]] return std::make_unique<T>();
            m_oldest = m_front == m_back ? nullptr : m_slots[m_front++ & m_mask];
            return std::unique_ptr<T>(message);
        }

        void Give(std::unique_ptr<T> message) {
            if (message) Put(message.release());
        }

        // Takes ownership of a message that is not null.
        void Put(T* message) {
            if (m_oldest == nullptr) [[likely]] {
                m_oldest = message;
                return;
            }
            if (m_back - m_front == m_capacity) [[unlikely]] Grow();
            m_slots[m_back++ & m_mask] = message;
        }

    private:
        void Grow() {
            const std::size_t capacity = m_capacity == 0 ? 4 : m_capacity * 2;
            auto grown = std::make_unique<T*[]>(capacity);
            std::size_t count = 0;
            for (std::size_t i = m_front; i != m_back; ++i) grown[count++] = m_slots[i & m_mask];
            m_slots = std::move(grown);
            m_capacity = capacity;
            m_mask = capacity - 1;
            m_front = 0;
            m_back = count;
        }

        void Swap(Idle& other) noexcept {
            std::swap(m_oldest, other.m_oldest);
            std::swap(m_slots, other.m_slots);
            std::swap(m_capacity, other.m_capacity);
            std::swap(m_mask, other.m_mask);
            std::swap(m_front, other.m_front);
            std::swap(m_back, other.m_back);
        }

        T* m_oldest = nullptr;          // owned
        std::unique_ptr<T*[]> m_slots;  // those in [m_front, m_back) are owned
        std::size_t m_capacity = 0;
        std::size_t m_mask = 0;
        std::size_t m_front = 0;  // of the oldest idle object
        std::size_t m_back = 0;   // one past the newest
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
    static Idle& Current() { return engine::WorldLocal<State>::Get()._pool; }

private:
    struct State {
        Idle _pool;
    };
};
