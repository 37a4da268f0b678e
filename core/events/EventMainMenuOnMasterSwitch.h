#pragma once
#include "core/PayloadEvent.h"

class NetworkPlayer;

// The room's master changed. The member record is the sender's object, not a copy.
class EventMainMenuOnMasterSwitch : public PayloadEvent<EventMainMenuOnMasterSwitch, ::NetworkPlayer*> {
public:
    ::NetworkPlayer* NewMasterPlayer() const { return Field<0>(); }
};
