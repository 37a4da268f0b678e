#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// A character was made for a player. Nothing sends it.
class EventCharacterInstantiate : public PayloadEvent<EventCharacterInstantiate, int32_t> {
public:
    int32_t PlayerID() const { return Field<0>(); }
};
