#pragma once
// A player (or bot) joined the match room; a value record.
#include <cstdint>

class PlayerJoinRoomData {
public:
    PlayerJoinRoomData() = default;
    explicit PlayerJoinRoomData(int32_t playerId) : _playerId(playerId) {}

    int32_t PlayerId() const { return _playerId; }

private:
    int32_t _playerId = 0;
};
