#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A character was made for a player. Nothing sends it.
class EventCharacterInstantiate : public CustomEvent {
public:
    static std::unique_ptr<EventCharacterInstantiate> Create(int32_t playerID) {
        auto message = EventPool<EventCharacterInstantiate>::Create();
        message->m_playerID = playerID;
        return message;
    }

    int32_t PlayerID() const { return m_playerID; }

private:
    int32_t m_playerID = 0;
};
