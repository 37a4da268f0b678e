/*
 * Carries the summary of a finished match as one string and six int32_t values. The payload types
 * cannot tell those six apart, so senders must keep the order map, result, level, kills, deaths,
 * experience.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/PayloadEvent.h"

// The match-end rewards are shown.
class EventGameFinish
    : public PayloadEvent<EventGameFinish, const std::string&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t> {
public:
    const std::string& GameMode() const { return Field<0>(); }
    int32_t Map() const { return Field<1>(); }
    int32_t Result() const { return Field<2>(); }
    int32_t Level() const { return Field<3>(); }
    int32_t KillCount() const { return Field<4>(); }
    int32_t DeathCount() const { return Field<5>(); }
    int32_t Experience() const { return Field<6>(); }
};
