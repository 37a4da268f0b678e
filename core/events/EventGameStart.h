/*
 * Carries mode, map name and level, with mode before map. The map is text here, while
 * EventGameFinish carries an int32_t.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/PayloadEvent.h"

// A match started. Nothing sends it.
class EventGameStart : public PayloadEvent<EventGameStart, const std::string&, const std::string&, int32_t> {
public:
    const std::string& GameMode() const { return Field<0>(); }
    const std::string& MapName() const { return Field<1>(); }
    int32_t Level() const { return Field<2>(); }
};
