#pragma once
#include "core/PayloadEvent.h"

// The disconnect from the realtime service is complete; true when it was made to go offline.
class EventMainMenuOnDisconnectedFromRealtime : public PayloadEvent<EventMainMenuOnDisconnectedFromRealtime, bool> {
public:
    bool OfflineMode() const { return Field<0>(); }
};
