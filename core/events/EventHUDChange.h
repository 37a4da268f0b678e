#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// The match screen layout changed.
class EventHUDChange : public PayloadEvent<EventHUDChange, int32_t> {
public:
    int32_t ChangeMode() const { return Field<0>(); }
};
