#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/PlayerSpawnData.h"

// A player (or bot) spawned.
class EventPlayerSpawn : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerSpawn> Create(const ::PlayerSpawnData& playerSpawnData) {
        auto message = EventPool<EventPlayerSpawn>::Create();
        message->Init(playerSpawnData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::PlayerSpawnData& playerSpawnData) {
        m_playerSpawnData = playerSpawnData;
    }

    ::PlayerSpawnData PlayerSpawnData() const { return m_playerSpawnData; }

private:
    ::PlayerSpawnData m_playerSpawnData;
};
