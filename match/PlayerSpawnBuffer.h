#pragma once
// One remote avatar creation as it arrived from the room: whose it is, the network object id to
// bind it to, and where it stands.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

struct PlayerSpawnBuffer {
    int32_t PlayerId = 0;
    int32_t ViewId = 0;
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
