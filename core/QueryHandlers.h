#pragma once
// The single query handler of one query type, per world.
#include <functional>
#include <utility>

#include "core/EventManager.h"
#include "platform/engine/WorldLocal.h"

template <class T>
class EventManager::QueryHandlers {
public:
    QueryHandlers() = delete;

    // Empty when no handler is set.
    static const std::function<void(T&)>& Handler() { return engine::WorldLocal<State>::Get().m_handler; }
    static void SetHandler(std::function<void(T&)> handler) {
        engine::WorldLocal<State>::Get().m_handler = std::move(handler);
    }

private:
    struct State {
        std::function<void(T&)> m_handler;
    };
};
