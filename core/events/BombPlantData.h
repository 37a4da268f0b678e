#pragma once
// Who planted the bomb, and where; a value record.
#include <cstdint>

#include <glm/vec3.hpp>

class BombPlantData {
public:
    BombPlantData() = default;
    BombPlantData(int32_t playerId, glm::vec3 position) : _playerId(playerId), _position(position) {}

    int32_t PlayerId() const { return _playerId; }
    glm::vec3 Position() const { return _position; }

private:
    int32_t _playerId = 0;
    glm::vec3 _position{0.0f};
};
