/*
 * Pairs a player's number with a team, set by construction or by assigning a whole record; a
 * default record holds number 0 and team None.
 */
#pragma once
// A player's avatar was disabled; a value record.
#include <cstdint>

#include "core/GameEnums.h"

class PlayerDestroyData {
public:
    PlayerDestroyData() = default;
    PlayerDestroyData(int32_t playerID, ::PlayerTeam playerTeam) : _playerID(playerID), _playerTeam(playerTeam) {}

    int32_t PlayerID() const { return _playerID; }
    ::PlayerTeam PlayerTeam() const { return _playerTeam; }

private:
    int32_t _playerID = 0;
    ::PlayerTeam _playerTeam = ::PlayerTeam::None;
};
