#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// A player asked for the statistics snapshot.
class EventRequestPlayerStats : public PayloadEvent<EventRequestPlayerStats, int32_t> {
public:
    int32_t PlayerId() const { return Field<0>(); }
};
