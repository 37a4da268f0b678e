#pragma once
#include "core/PayloadEvent.h"
#include "core/events/EnemyHitData.h"

// A shooter hit an enemy.
class EventEnemyHit : public PayloadEvent<EventEnemyHit, const ::EnemyHitData&> {
public:
    ::EnemyHitData EnemyHitData() const { return Field<0>(); }
};
