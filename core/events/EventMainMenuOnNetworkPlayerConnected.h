#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

class NetworkPlayer;

// A member entered the room. The member record is the sender's object, not a copy.
class EventMainMenuOnNetworkPlayerConnected : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnNetworkPlayerConnected> Create(::NetworkPlayer* networkPlayer) {
        auto message = EventPool<EventMainMenuOnNetworkPlayerConnected>::Create();
        message->m_networkPlayer = networkPlayer;
        return message;
    }

    ::NetworkPlayer* NetworkPlayer() const { return m_networkPlayer; }

private:
    ::NetworkPlayer* m_networkPlayer = nullptr;
};
