#pragma once
#include "core/PayloadEvent.h"
#include "core/events/PlayerSpawnData.h"

// A player (or bot) spawned.
class EventPlayerSpawn : public PayloadEvent<EventPlayerSpawn, const ::PlayerSpawnData&> {
public:
    ::PlayerSpawnData PlayerSpawnData() const { return Field<0>(); }
};
