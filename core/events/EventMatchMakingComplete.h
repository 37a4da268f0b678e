/*
 * Carries how matchmaking ended: the mode, the time it took and the kind of room. EloRange comes
 * before PlayerCount and IsPrivateRoom before IsLobbyGame; each pair shares a type, so only
 * position separates them.
 */
#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"
#include "core/GameEnums.h"

// Matchmaking ended and the map opens.
class EventMatchMakingComplete
    : public PayloadEvent<EventMatchMakingComplete, GameModeTypes, float, bool, int32_t, int32_t, bool> {
public:
    GameModeTypes GameModeType() const { return Field<0>(); }
    float ElapsedTime() const { return Field<1>(); }
    bool IsPrivateRoom() const { return Field<2>(); }
    int32_t EloRange() const { return Field<3>(); }
    int32_t PlayerCount() const { return Field<4>(); }
    bool IsLobbyGame() const { return Field<5>(); }
};
