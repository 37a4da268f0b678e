#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/PlayerDestroyData.h"

// A player's avatar was disabled.
class EventPlayerDestroyed : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerDestroyed> Create(const ::PlayerDestroyData& playerDestroyData) {
        auto message = EventPool<EventPlayerDestroyed>::Create();
        message->Init(playerDestroyData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::PlayerDestroyData& playerDestroyData) {
        m_playerDestroyData = playerDestroyData;
    }

    ::PlayerDestroyData PlayerDestroyData() const { return m_playerDestroyData; }

private:
    ::PlayerDestroyData m_playerDestroyData;
};
