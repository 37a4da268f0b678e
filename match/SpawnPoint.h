#pragma once
// A place where a player enters play, put in the match scene by the map. A point just used is
// blocked for a second: SpawnTimer counts that down, frame by frame, and the point is free once it
// is 0 or less.
#include "core/GameEnums.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

#include <cstdint>
#include <limits>

namespace engine {
class Transform;
}

class SpawnPoint final : public engine::Script {
public:
    static constexpr float kBlockSeconds = 1.0f;

    // Blocks the point for a second.
    void StartTimer();
    // Blocks the point for a second and gives the place to spawn at. This hides
    // Component::GetTransform on purpose: asking a spawn point for its transform uses it up.
    engine::Transform* GetTransform();

    void Update() override;

    // The position and rotation a spawn uses: this object's own transform, taken when created.
    engine::Ref<engine::Transform> PointTransform;
    // Scratch values of the spawn manager's last choice.
    float _distanceToClosestEnemy = std::numeric_limits<float>::infinity();
    float _distanceToClosestFriend = std::numeric_limits<float>::infinity();
    // Authored; Blue and Red points also belong to that team's list.
    PlayerTeam Team = PlayerTeam::None;
    // Index in the spawn manager's shared list, given when the spawn manager is created.
    uint8_t ID = 0;
    // Seconds the point stays blocked.
    float SpawnTimer = 0.0f;

protected:
    void Awake() override;
};
