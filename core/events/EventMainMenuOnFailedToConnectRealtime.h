#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/DisconnectCause.h"

// Connecting to the realtime service failed.
class EventMainMenuOnFailedToConnectRealtime : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnFailedToConnectRealtime> Create(::DisconnectCause disconnectCause) {
        auto message = EventPool<EventMainMenuOnFailedToConnectRealtime>::Create();
        message->m_disconnectCause = disconnectCause;
        return message;
    }

    ::DisconnectCause DisconnectCause() const { return m_disconnectCause; }

private:
    ::DisconnectCause m_disconnectCause = {};
};
