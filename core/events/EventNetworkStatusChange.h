#pragma once
#include "core/PayloadEvent.h"
#include "core/ReachabilityStatus.h"

// The internet reachability changed, between any two statuses.
class EventNetworkStatusChange : public PayloadEvent<EventNetworkStatusChange, ReachabilityStatus> {
public:
    ReachabilityStatus Status() const { return Field<0>(); }
};
