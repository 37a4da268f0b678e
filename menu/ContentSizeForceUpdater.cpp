/*
 * Forces a layout rebuild on show, on hide and after a hierarchy change.
 */
#include "menu/ContentSizeForceUpdater.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

void ContentSizeForceUpdater::Rebuild() {
    if (auto* rect = GetGameObject()->GetComponent<ui::RectTransform>()) rect->ForceRebuildLayoutImmediate();
}

void ContentSizeForceUpdater::OnEnable() {
    // Takes in the current state, so LateUpdate does not report older changes and rebuild twice.
    m_watcher.Poll(*GetGameObject());
    Rebuild();
}

void ContentSizeForceUpdater::OnDisable() { Rebuild(); }

void ContentSizeForceUpdater::LateUpdate() {
    if (m_watcher.Poll(*GetGameObject())) Rebuild();
}
