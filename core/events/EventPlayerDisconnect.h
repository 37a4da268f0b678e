#pragma once
#include "core/PayloadEvent.h"
#include "core/events/PlayerDisconnectedData.h"

// A player left the match room.
class EventPlayerDisconnect : public PayloadEvent<EventPlayerDisconnect, const ::PlayerDisconnectedData&> {
public:
    ::PlayerDisconnectedData PlayerDisconnectedData() const { return Field<0>(); }
};
