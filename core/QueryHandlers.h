#pragma once
// The single query handler of one query type, per thread.
#include <functional>
#include <utility>

#include "core/EventManager.h"

template <class T>
class EventManager::QueryHandlers {
public:
    QueryHandlers() = delete;

    // Empty when no handler is set.
    static const std::function<void(T&)>& Handler() { return m_handler; }
    static void SetHandler(std::function<void(T&)> handler) { m_handler = std::move(handler); }

private:
    inline static thread_local std::function<void(T&)> m_handler;
};
