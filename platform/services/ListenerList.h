#pragma once
// Listeners with ids, called in registration order. Main thread only.
//
// Invoke calls the listeners registered when it began; one removed meanwhile (also by a running
// listener) is skipped, one added meanwhile waits for the next Invoke. The list may be destroyed
// by a running listener: the remaining ones are then skipped.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::services {

template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() : m_state(std::make_shared<State>()) {}
    ~ListenerList() { m_state->slots.clear(); }
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Returns the id that removes the listener again; an empty listener is ignored and gets 0.
    int Add(Listener listener) {
        if (!listener) return 0;
        const int id = m_state->nextId++;
        m_state->slots.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }

    // False when no listener has that id.
    bool Remove(int id) {
        auto& slots = m_state->slots;
        const auto it = std::find_if(slots.begin(), slots.end(), [id](const Slot& s) { return s.id == id; });
        if (it == slots.end()) return false;
        slots.erase(it);
        return true;
    }

    void Clear() { m_state->slots.clear(); }
    size_t Count() const { return m_state->slots.size(); }

    void Invoke(Args... args) const {
        // The state and the callables stay alive for this call even if the owner goes away.
        const std::shared_ptr<State> state = m_state;
        const std::vector<Slot> snapshot = state->slots;
        for (const Slot& slot : snapshot) {
            const bool registered = std::any_of(state->slots.begin(), state->slots.end(),
                                                [&](const Slot& s) { return s.id == slot.id; });
            if (registered) (*slot.listener)(args...);
        }
    }

private:
    struct Slot {
        int id;
        std::shared_ptr<Listener> listener;
    };
    struct State {
        std::vector<Slot> slots;
        int nextId = 1;
    };
    std::shared_ptr<State> m_state;
};

}  // namespace platform::services
