#pragma once
#include "core/PayloadEvent.h"

class NetworkPlayer;

// A member left the room. The member record is the sender's object, not a copy.
class EventMainMenuOnNetworkPlayerDisconnected
    : public PayloadEvent<EventMainMenuOnNetworkPlayerDisconnected, ::NetworkPlayer*> {
public:
    ::NetworkPlayer* NetworkPlayer() const { return Field<0>(); }
};
