#pragma once
#include "core/PayloadEvent.h"
#include "core/events/BombDefuseData.h"

// The bomb mode applied the defused state.
class EventBombDefused : public PayloadEvent<EventBombDefused, const ::BombDefuseData&> {
public:
    ::BombDefuseData BombDefuseData() const { return Field<0>(); }
};
