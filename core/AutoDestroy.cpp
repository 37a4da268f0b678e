/*
 * Counts the public `time` field itself down, so setting it again before it runs out extends the
 * wait.
 */
#include "core/AutoDestroy.h"

#include "platform/engine/Time.h"
#include "platform/engine/World.h"

AutoDestroy::AutoDestroy() = default;
AutoDestroy::~AutoDestroy() = default;

void AutoDestroy::Update() {
    time -= engine::Time::deltaTime();
    if (time < 0.0f) engine::Destroy(GetGameObject());
}
