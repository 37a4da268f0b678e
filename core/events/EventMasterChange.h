#pragma once
#include "core/PayloadEvent.h"

class NetworkPlayer;

// The room's master switched. The member is the sender's object, not a copy.
class EventMasterChange : public PayloadEvent<EventMasterChange, ::NetworkPlayer*> {
public:
    ::NetworkPlayer* NetworkPlayer() const { return Field<0>(); }
};
