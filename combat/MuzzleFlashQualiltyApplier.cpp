#include "combat/MuzzleFlashQualiltyApplier.h"

void MuzzleFlashQualiltyApplier::ShowMuzzleFlash() {
    ++m_flashes;
    if (media::Renderer* flash = _flashRenderer.Get()) flash->SetEnabled(true);
}

void MuzzleFlashQualiltyApplier::HideMuzzleFlashes() {
    if (media::Renderer* flash = _flashRenderer.Get()) flash->SetEnabled(false);
}

glm::vec3 MuzzleFlashQualiltyApplier::GetMuzzlePivotPosition() const {
    if (const engine::Transform* pivot = _muzzlePivot.Get()) return pivot->Position();
    return GetTransform()->Position();
}
