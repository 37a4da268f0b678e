#pragma once
#include "core/PayloadEvent.h"
#include "core/events/DisconnectCause.h"

// Connecting to the realtime service failed.
class EventMainMenuOnFailedToConnectRealtime
    : public PayloadEvent<EventMainMenuOnFailedToConnectRealtime, ::DisconnectCause> {
public:
    ::DisconnectCause DisconnectCause() const { return Field<0>(); }
};
