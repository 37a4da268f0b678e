#pragma once
// Type tests on components without dynamic_cast in the common case.
//
// Every component type (and every type a lookup asks for) has a number, given once per process
// before main. A component carries the number of its concrete type, so "is it a T" is one compare
// when T is that type or final, and otherwise one look into a table of the world that learns each
// (concrete type, T) pair from a single dynamic_cast.
//
// The world also counts, per type that a lookup watches, the times an object of that type may
// have appeared (added, or its object made active), so a lookup that found none need not scan
// the world again until the count moves.
#include "platform/engine/Component.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {
namespace detail {

// Process-wide numbering of types, from 1; a number is a constant, not client state.
uint32_t NextComponentTypeId();

template <class T>
struct ComponentType {
    // Numbered before main; a use during static initialisation may still read 0 ("not known").
    static inline const uint32_t kId = NextComponentTypeId();
};

// Whether a Component* may be static_cast to T*: T is a component reached without a virtual base.
template <class T>
concept DowncastableComponent = std::is_base_of_v<Component, T> && requires(Component* c) { static_cast<T*>(c); };

// What one world has learnt of the type relation, and its watched types' appearance counts.
class ComponentKinds {
public:
    enum class Answer : uint8_t { Unknown = 0, Yes = 1, No = 2 };

    Answer Known(uint32_t concrete, uint32_t wanted) const {
        if (wanted >= m_isA.size()) return Answer::Unknown;
        const std::vector<Answer>& row = m_isA[wanted];
        return concrete < row.size() ? row[concrete] : Answer::Unknown;
    }
    void Learn(uint32_t concrete, uint32_t wanted, bool isA);

    // The appearance count of a watched type, which starts being watched on the first call.
    uint64_t AppearancesOf(uint32_t wanted, bool (*isA)(Component*));
    // A component was added, or its object became active in the hierarchy.
    void NoteAppeared(Component* component) {
        if (!m_watches.empty()) NoteAppearedSlow(component);
    }

private:
    struct Watch {
        uint32_t wanted;
        bool (*isA)(Component*);
        uint64_t count;
    };
    void NoteAppearedSlow(Component* component);

    std::vector<std::vector<Answer>> m_isA;  // [wanted][concrete]
    std::vector<Watch> m_watches;
};

// The component as a T, or null: dynamic_cast's answer, mostly without calling it.
template <class T>
T* ComponentAs(Component* c, ComponentKinds& kinds) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (DowncastableComponent<T>) {
        const uint32_t concrete = c->TypeId();
        const uint32_t wanted = ComponentType<T>::kId;
        if (concrete == 0 || wanted == 0) return dynamic_cast<T*>(c);
        if (concrete == wanted) return static_cast<T*>(c);
        if constexpr (std::is_final_v<T>) {
            return nullptr;  // nothing derives from it, so another concrete type is not one
        } else {
            switch (kinds.Known(concrete, wanted)) {
            case ComponentKinds::Answer::Yes: return static_cast<T*>(c);
            case ComponentKinds::Answer::No: return nullptr;
            case ComponentKinds::Answer::Unknown: break;
            }
            T* t = dynamic_cast<T*>(c);
            kinds.Learn(concrete, wanted, t != nullptr);
            return t;
        }
    } else {
        return dynamic_cast<T*>(c);  // an interface beside Component, or behind a virtual base
    }
}

template <class T>
bool ComponentIs(Component* c) {
    return dynamic_cast<T*>(c) != nullptr;
}

}  // namespace detail
}  // namespace engine
