#pragma once
// Per-world state: the one home of a game client's class-wide mutable state.
//
// A game client is one world on one thread, and several clients share a process. So state that
// belongs to "the game" (bus handler lists, settings instances, singletons, registries, counters)
// is never a static or a thread_local: it is a WorldLocal, made in the current world on first use
// and destroyed with that world, after its objects, in reverse order of creation. A restarted world
// starts fresh, like a relaunched app, and two worlds never see each other's state. Without a
// current world Get() throws std::logic_error: there is no silent default.
//
// Key it by a type of your own (a private nested struct), so two owners never share a slot:
//     struct State { int32_t count = 0; };
//     ++engine::WorldLocal<State>::Get().count;
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class World;
class WorldLocals;

namespace detail {
// Room for this many WorldLocal types in one program; numbering one more stops it at start-up.
inline constexpr std::size_t kMaxWorldLocals = 4096;
// Process-wide numbering of the WorldLocal types; a slot number is a constant, not client state.
std::size_t NextWorldLocalSlot();
[[noreturn]] void ThrowNoWorldForLocal(const char* typeName);

// What a lookup reads while no world is current, or before the current world's table is known.
inline constexpr void* kNoWorldLocals[kMaxWorldLocals] = {};

// The calling thread's world and its values, both null without one. This is the one thread_local
// of a game client (World::Current reads it); it sits here so a lookup is inlined into hot paths.
// `slots` is the values' table, set by the first lookup that misses, so that a lookup is one load
// from here and one from the table, with no bounds to check.
struct CurrentWorld {
    World* world = nullptr;
    WorldLocals* locals = nullptr;
    void* const* slots = kNoWorldLocals;
};
inline thread_local CurrentWorld t_currentWorld;
}  // namespace detail

// The world-local values of one world; owned by the world.
class WorldLocals {
public:
    WorldLocals() = default;
    WorldLocals(const WorldLocals&) = delete;
    WorldLocals& operator=(const WorldLocals&) = delete;
    ~WorldLocals() { Clear(); }

    template <class T>
    T& Get(std::size_t slot) {
        if (m_bySlot[slot]) [[likely]] return *static_cast<T*>(m_bySlot[slot]);
        return Make<T>(slot);
    }

    template <class T>
    T* Find(std::size_t slot) const {
        return static_cast<T*>(m_bySlot[slot]);
    }

    // Points the thread's lookups at this table, if these are the current world's values.
    void Publish() const {
        detail::CurrentWorld& current = detail::t_currentWorld;
        if (current.locals == this) current.slots = m_bySlot.get();
    }

    // Destroys every value, newest first; values made while this runs are destroyed too.
    void Clear() {
        while (!m_created.empty()) {
            Entry entry = std::move(m_created.back());
            m_created.pop_back();
            m_bySlot[entry.slot] = nullptr;
            entry.value.reset();
        }
    }

private:
    struct Entry {
        std::size_t slot;
        std::unique_ptr<void, void (*)(void*)> value;
    };

    template <class T>
    T& Make(std::size_t slot) {
        auto owned = std::make_unique<T>();
        T* value = owned.get();
        m_created.push_back({slot, std::unique_ptr<void, void (*)(void*)>(
                                       owned.release(), [](void* p) { delete static_cast<T*>(p); })});
        m_bySlot[slot] = value;
        return *value;
    }

    // Every slot there can be, so the table never moves.
    std::unique_ptr<void*[]> m_bySlot = std::make_unique<void*[]>(detail::kMaxWorldLocals);
    std::vector<Entry> m_created;  // in creation order
};

template <class T>
class WorldLocal {
public:
    WorldLocal() = delete;

    // The current world's T, made on first use. Throws std::logic_error without a current world.
    static T& Get();
    // The current world's T if it was made; null otherwise or without a world.
    static T* Find();

private:
    [[gnu::noinline]] static T& GetSlow();
    [[gnu::noinline]] static T* FindSlow();

    // Numbered before main runs, so reading it needs no guard.
    static inline const std::size_t kSlot = detail::NextWorldLocalSlot();
};

template <class T>
inline T& WorldLocal<T>::Get() {
    if (void* value = detail::t_currentWorld.slots[kSlot]) [[likely]] return *static_cast<T*>(value);
    return GetSlow();
}

template <class T>
inline T* WorldLocal<T>::Find() {
    if (void* value = detail::t_currentWorld.slots[kSlot]) [[likely]] return static_cast<T*>(value);
    return FindSlow();
}

template <class T>
T& WorldLocal<T>::GetSlow() {
    WorldLocals* locals = detail::t_currentWorld.locals;
    if (!locals) detail::ThrowNoWorldForLocal(typeid(T).name());
    locals->Publish();
    return locals->template Get<T>(kSlot);
}

template <class T>
T* WorldLocal<T>::FindSlow() {
    WorldLocals* locals = detail::t_currentWorld.locals;
    if (!locals) return nullptr;
    locals->Publish();
    return locals->template Find<T>(kSlot);
}

}  // namespace engine
