#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

class NetworkPlayer;

// The room's master switched. The member is the sender's object, not a copy.
class EventMasterChange : public CustomEvent {
public:
    static std::unique_ptr<EventMasterChange> Create(::NetworkPlayer* networkPlayer) {
        auto message = EventPool<EventMasterChange>::Create();
        message->m_networkPlayer = networkPlayer;
        return message;
    }

    ::NetworkPlayer* NetworkPlayer() const { return m_networkPlayer; }

private:
    ::NetworkPlayer* m_networkPlayer = nullptr;
};
