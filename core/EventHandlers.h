#pragma once
// The handler list of one message type, per thread. The list is never changed in place:
// registration and removal store a new list, so a send keeps iterating the list it took.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/EventManager.h"

template <class T>
class EventManager::EventHandlers {
public:
    struct Handler {
        HandlerIdentity identity;
        std::function<void(T&)> callback;
    };

    EventHandlers() = delete;

    static void Register(Handler handler) {
        auto next = std::make_shared<List>();
        if (m_handlers) {
            next->reserve(m_handlers->size() + 1);
            *next = *m_handlers;
        }
        next->push_back(std::move(handler));
        m_handlers = std::move(next);
    }

    // Removes the last entry equal to the identity; the others keep their order.
    static void Unregister(const HandlerIdentity& identity) {
        if (!m_handlers) {
            return;
        }
        const List& current = *m_handlers;
        for (std::size_t i = current.size(); i-- > 0;) {
            if (!(current[i].identity == identity)) {
                continue;
            }
            if (current.size() == 1) {
                m_handlers.reset();
                return;
            }
            auto next = std::make_shared<List>();
            next->reserve(current.size() - 1);
            for (std::size_t j = 0; j < current.size(); ++j) {
                if (j != i) {
                    next->push_back(current[j]);
                }
            }
            m_handlers = std::move(next);
            return;
        }
    }

    static void Handle(T& message) {
        const std::shared_ptr<const List> taken = m_handlers;
        if (!taken) {
            return;
        }
        for (const Handler& handler : *taken) {
            handler.callback(message);
        }
    }

private:
    using List = std::vector<Handler>;

    // Null when no handler is registered.
    inline static thread_local std::shared_ptr<const List> m_handlers;
};
