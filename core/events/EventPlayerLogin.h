#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// An existing account logged in; the method is a SignUpMethod number.
class EventPlayerLogin : public PayloadEvent<EventPlayerLogin, int32_t> {
public:
    int32_t SignUpMethod() const { return Field<0>(); }
};
