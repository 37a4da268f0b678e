#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/PlayerJoinRoomData.h"

// A player (or bot) joined the match room.
class EventPlayerJoinRoom : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerJoinRoom> Create(const ::PlayerJoinRoomData& playerJoinData) {
        auto message = EventPool<EventPlayerJoinRoom>::Create();
        message->Init(playerJoinData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::PlayerJoinRoomData& playerJoinData) {
        m_playerJoinData = playerJoinData;
    }

    ::PlayerJoinRoomData PlayerJoinData() const { return m_playerJoinData; }

private:
    ::PlayerJoinRoomData m_playerJoinData;
};
