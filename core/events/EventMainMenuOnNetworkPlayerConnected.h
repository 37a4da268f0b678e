#pragma once
#include "core/PayloadEvent.h"

class NetworkPlayer;

// A member entered the room. The member record is the sender's object, not a copy.
class EventMainMenuOnNetworkPlayerConnected
    : public PayloadEvent<EventMainMenuOnNetworkPlayerConnected, ::NetworkPlayer*> {
public:
    ::NetworkPlayer* NetworkPlayer() const { return Field<0>(); }
};
