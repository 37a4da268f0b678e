#pragma once
// A player (or bot) spawned; a value record.
#include <cstdint>

class PlayerSpawnData {
public:
    PlayerSpawnData() = default;
    explicit PlayerSpawnData(int32_t playerID) : _playerID(playerID) {}

    int32_t PlayerID() const { return _playerID; }

private:
    int32_t _playerID = 0;
};
