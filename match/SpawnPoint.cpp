/*
 * Runs a spawn point's block timer: taking the transform restarts it, and Update counts it down.
 */
#include "match/SpawnPoint.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

void SpawnPoint::Awake() {
    PointTransform = engine::Component::GetTransform();
}

void SpawnPoint::StartTimer() {
    SpawnTimer = kBlockSeconds;
}

engine::Transform* SpawnPoint::GetTransform() {
    SpawnTimer = kBlockSeconds;
    return PointTransform.Get();
}

// With 0.4 s frames the timer goes 1.0, 0.6, 0.2, -0.2, then stays there.
void SpawnPoint::Update() {
    if (SpawnTimer > 0.0f) SpawnTimer -= engine::Time::deltaTime();
}
