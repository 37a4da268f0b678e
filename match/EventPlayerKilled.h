#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "match/PlayerKilldData.h"

// A player (or bot) was killed.
class EventPlayerKilled : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerKilled> Create(const ::PlayerKilldData& playerKillData) {
        auto message = EventPool<EventPlayerKilled>::Create();
        message->Init(playerKillData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::PlayerKilldData& playerKillData) {
        m_playerKillData = playerKillData;
    }

    ::PlayerKilldData PlayerKillData() const { return m_playerKillData; }

private:
    ::PlayerKilldData m_playerKillData;
};
