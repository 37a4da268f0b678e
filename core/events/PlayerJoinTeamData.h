#pragma once
// A player (or bot) joined a team; a value record.
#include <cstdint>

#include "core/GameEnums.h"

class PlayerJoinTeamData {
public:
    PlayerJoinTeamData() = default;
    PlayerJoinTeamData(int32_t playerID, PlayerTeam targetTeam) : _playerID(playerID), _targetTeam(targetTeam) {}
    // The team as its number, as it arrives from the room.
    PlayerJoinTeamData(int32_t playerID, int32_t targetTeam)
        : _playerID(playerID), _targetTeam(static_cast<PlayerTeam>(targetTeam)) {}

    int32_t PlayerID() const { return _playerID; }
    PlayerTeam TargetTeam() const { return _targetTeam; }

private:
    int32_t _playerID = 0;
    PlayerTeam _targetTeam = PlayerTeam::None;
};
