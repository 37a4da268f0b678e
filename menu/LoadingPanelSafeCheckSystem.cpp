/*
 * Adds up frame time from each enabling and deactivates its own object at the limit, so showing
 * the panel again starts a new count.
 */
#include "menu/LoadingPanelSafeCheckSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void LoadingPanelSafeCheckSystem::OnEnable() { _safeCheckTimer = 0.0f; }

void LoadingPanelSafeCheckSystem::Update() {
    _safeCheckTimer += engine::Time::deltaTime();
    if (_safeCheckTimer < _safeCheckTime) return;
    _safeCheckTimer = 0.0f;
    GetGameObject()->SetActive(false);
}
