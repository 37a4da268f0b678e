#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The local player reached a new level.
class EventPlayerLevelUp : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerLevelUp> Create(int32_t level) {
        auto message = EventPool<EventPlayerLevelUp>::Create();
        message->m_level = level;
        return message;
    }

    int32_t Level() const { return m_level; }

private:
    int32_t m_level = 0;
};
