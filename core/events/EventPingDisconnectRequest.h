#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The ping stayed too high: the player is disconnected in DisconnectIn seconds.
class EventPingDisconnectRequest : public CustomEvent {
public:
    static std::unique_ptr<EventPingDisconnectRequest> Create(float disconnectIn) {
        auto message = EventPool<EventPingDisconnectRequest>::Create();
        message->m_disconnectIn = disconnectIn;
        return message;
    }

    // Sets nothing.
    void Init() {}

    float DisconnectIn() const { return m_disconnectIn; }

private:
    float m_disconnectIn = 0.0f;
};
