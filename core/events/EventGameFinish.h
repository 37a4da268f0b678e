#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The match-end rewards are shown.
class EventGameFinish : public CustomEvent {
public:
    static std::unique_ptr<EventGameFinish> Create(const std::string& gameMode, int32_t map, int32_t result, int32_t level, int32_t killCount, int32_t deathCount, int32_t experience) {
        auto message = EventPool<EventGameFinish>::Create();
        message->m_gameMode = gameMode;
        message->m_map = map;
        message->m_result = result;
        message->m_level = level;
        message->m_killCount = killCount;
        message->m_deathCount = deathCount;
        message->m_experience = experience;
        return message;
    }

    const std::string& GameMode() const { return m_gameMode; }
    int32_t Map() const { return m_map; }
    int32_t Result() const { return m_result; }
    int32_t Level() const { return m_level; }
    int32_t KillCount() const { return m_killCount; }
    int32_t DeathCount() const { return m_deathCount; }
    int32_t Experience() const { return m_experience; }

private:
    std::string m_gameMode;
    int32_t m_map = 0;
    int32_t m_result = 0;
    int32_t m_level = 0;
    int32_t m_killCount = 0;
    int32_t m_deathCount = 0;
    int32_t m_experience = 0;
};
