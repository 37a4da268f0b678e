#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A match started. Nothing sends it.
class EventGameStart : public CustomEvent {
public:
    static std::unique_ptr<EventGameStart> Create(const std::string& gameMode, const std::string& mapName, int32_t level) {
        auto message = EventPool<EventGameStart>::Create();
        message->m_gameMode = gameMode;
        message->m_mapName = mapName;
        message->m_level = level;
        return message;
    }

    const std::string& GameMode() const { return m_gameMode; }
    const std::string& MapName() const { return m_mapName; }
    int32_t Level() const { return m_level; }

private:
    std::string m_gameMode;
    std::string m_mapName;
    int32_t m_level = 0;
};
