#pragma once
#include "core/PayloadEvent.h"
#include "core/events/PlayerJoinRoomData.h"

// A player (or bot) joined the match room.
class EventPlayerJoinRoom : public PayloadEvent<EventPlayerJoinRoom, const ::PlayerJoinRoomData&> {
public:
    ::PlayerJoinRoomData PlayerJoinData() const { return Field<0>(); }
};
