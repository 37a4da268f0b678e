#pragma once
#include "core/PayloadEvent.h"
#include "core/events/BombPlantData.h"

// The bomb mode applied the planted state.
class EventBombPlanted : public PayloadEvent<EventBombPlanted, const ::BombPlantData&> {
public:
    ::BombPlantData BombPlantData() const { return Field<0>(); }
};
