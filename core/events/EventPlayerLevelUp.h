#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// The local player reached a new level.
class EventPlayerLevelUp : public PayloadEvent<EventPlayerLevelUp, int32_t> {
public:
    int32_t Level() const { return Field<0>(); }
};
