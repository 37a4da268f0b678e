/*
 * Carries the achievement's identifier, given as a view and read back as a string.
 */
#pragma once
#include <string>
#include <string_view>

#include "core/PayloadEvent.h"

// An achievement was unlocked.
class EventUnlockAchievement : public PayloadEvent<EventUnlockAchievement, std::string_view> {
public:
    const std::string& AchievementID() const { return Field<0>(); }
};
