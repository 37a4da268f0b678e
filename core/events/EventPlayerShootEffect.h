#pragma once
#include <vector>

#include "core/PayloadEvent.h"
#include "core/events/ShootEffectData.h"

// The tracer and impact effects of one resolved shot. The list is the sender's object, read
// during the send, not a copy.
class EventPlayerShootEffect : public PayloadEvent<EventPlayerShootEffect, const std::vector<ShootEffectData>*> {
public:
    const std::vector<ShootEffectData>* ShootEffectDataList() const { return Field<0>(); }
};
