#pragma once
#include "core/PayloadEvent.h"
#include "core/events/ShootData.h"

// A weapon fired one shot (local, replayed remote or bot).
class EventPlayerShoot : public PayloadEvent<EventPlayerShoot, const ::ShootData&> {
public:
    // By reference: copying the pellet directions would allocate on every shot.
    const ::ShootData& ShootData() const { return Field<0>(); }
};
