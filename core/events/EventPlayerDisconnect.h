#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/PlayerDisconnectedData.h"

// A player left the match room.
class EventPlayerDisconnect : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerDisconnect> Create(const ::PlayerDisconnectedData& playerDisconnectedData) {
        auto message = EventPool<EventPlayerDisconnect>::Create();
        message->Init(playerDisconnectedData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::PlayerDisconnectedData& playerDisconnectedData) {
        m_playerDisconnectedData = playerDisconnectedData;
    }

    ::PlayerDisconnectedData PlayerDisconnectedData() const { return m_playerDisconnectedData; }

private:
    ::PlayerDisconnectedData m_playerDisconnectedData;
};
