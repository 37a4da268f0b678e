#pragma once
#include "core/PayloadEvent.h"
#include "core/events/PlayerJoinTeamData.h"

// A player (or bot) joined a team.
class EventPlayerJoinTeam : public PayloadEvent<EventPlayerJoinTeam, const ::PlayerJoinTeamData&> {
public:
    ::PlayerJoinTeamData PlayerJoinTeamData() const { return Field<0>(); }
};
