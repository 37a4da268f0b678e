#pragma once
#include "core/PayloadEvent.h"

// The ping stayed too high: the player is disconnected in DisconnectIn seconds.
class EventPingDisconnectRequest : public PayloadEvent<EventPingDisconnectRequest, float> {
public:
    using PayloadEvent::Init;
    // Sets nothing.
    void Init() {}

    float DisconnectIn() const { return Field<0>(); }
};
