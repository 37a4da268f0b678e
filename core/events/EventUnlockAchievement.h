#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// An achievement was unlocked.
class EventUnlockAchievement : public CustomEvent {
public:
    static std::unique_ptr<EventUnlockAchievement> Create(std::string_view achievementId) {
        auto message = EventPool<EventUnlockAchievement>::Create();
        message->m_achievementID.assign(achievementId);
        return message;
    }

    const std::string& AchievementID() const { return m_achievementID; }

private:
    std::string m_achievementID;
};
