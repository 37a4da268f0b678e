/*
 * Lights a renderer for each shot through a routine that waits kFlashTime and then switches it
 * off, and keeps that routine's handle so that a quick second shot can restart the wait.
 */
#include "combat/MuzzleFlashQualiltyApplier.h"

#include "platform/engine/GameObject.h"

void MuzzleFlashQualiltyApplier::ShowMuzzleFlash() {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    ++m_flashes;
    // Left running, the earlier routine would switch the renderer off on its own schedule and cut
    // the new flash short.
    if (m_flash.Running()) StopRoutine(m_flash);
    m_flash = StartRoutine(Flash());
}

engine::Routine MuzzleFlashQualiltyApplier::Flash() {
    if (media::Renderer* flash = _flashRenderer.Get()) flash->SetEnabled(true);
    co_await engine::WaitForSeconds(kFlashTime);
    if (media::Renderer* flash = _flashRenderer.Get()) flash->SetEnabled(false);
}

void MuzzleFlashQualiltyApplier::HideMuzzleFlashes() {
    if (media::Renderer* flash = _flashRenderer.Get()) flash->SetEnabled(false);
}

glm::vec3 MuzzleFlashQualiltyApplier::GetMuzzlePivotPosition() const {
    if (const engine::Transform* pivot = _muzzlePivot.Get()) return pivot->Position();
    return GetTransform()->Position();
}
