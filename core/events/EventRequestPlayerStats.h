#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A player asked for the statistics snapshot.
class EventRequestPlayerStats : public CustomEvent {
public:
    static std::unique_ptr<EventRequestPlayerStats> Create(int32_t playerId) {
        auto message = EventPool<EventRequestPlayerStats>::Create();
        message->Init(playerId);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(int32_t playerId) {
        m_playerId = playerId;
    }

    int32_t PlayerId() const { return m_playerId; }

private:
    int32_t m_playerId = 0;
};
