#pragma once
#include "core/PayloadEvent.h"

// The local player's aiming state after a change.
class EventAimChange : public PayloadEvent<EventAimChange, bool> {
public:
    bool AimOn() const { return Field<0>(); }
};
