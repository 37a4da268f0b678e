#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/WindowStates.h"

class WindowBase;

// A main-menu window changes state. The window is the sender's object, not a copy.
class EventMainMenuWindowChange : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuWindowChange> Create(::WindowBase* windowBase,
                                                             WindowStates windowState) {
        auto message = EventPool<EventMainMenuWindowChange>::Create();
        message->m_windowBase = windowBase;
        message->m_windowState = windowState;
        return message;
    }

    ::WindowBase* WindowBase() const { return m_windowBase; }
    WindowStates WindowState() const { return m_windowState; }

private:
    ::WindowBase* m_windowBase = nullptr;
    WindowStates m_windowState = {};
};
