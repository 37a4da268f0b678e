#pragma once
#include "core/PayloadEvent.h"
#include "core/events/PlayerDestroyData.h"

// A player's avatar was disabled.
class EventPlayerDestroyed : public PayloadEvent<EventPlayerDestroyed, const ::PlayerDestroyData&> {
public:
    ::PlayerDestroyData PlayerDestroyData() const { return Field<0>(); }
};
