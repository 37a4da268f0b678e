#pragma once
#include "core/PayloadEvent.h"

namespace Missions {
class Mission;
}

// A mission changed. The mission is the sender's object, not a copy.
class EventMissionsUpdate : public PayloadEvent<EventMissionsUpdate, Missions::Mission*> {
public:
    Missions::Mission* Mission() const { return Field<0>(); }
};
