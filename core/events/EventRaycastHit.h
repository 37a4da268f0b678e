#pragma once
#include "core/PayloadEvent.h"
#include "core/events/HitData.h"

// The hits of one resolved shot, sent before the shot's effects.
class EventRaycastHit : public PayloadEvent<EventRaycastHit, const ::HitData&> {
public:
    // Valid during the send.
    const ::HitData& HitData() const { return Field<0>(); }
};
