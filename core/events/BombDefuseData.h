#pragma once
// Who defused the bomb; a value record.
#include <cstdint>

class BombDefuseData {
public:
    BombDefuseData() = default;
    explicit BombDefuseData(int32_t playerId) : _playerId(playerId) {}

    int32_t PlayerId() const { return _playerId; }

private:
    int32_t _playerId = 0;
};
