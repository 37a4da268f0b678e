#pragma once
// Plays and hides a first-person muzzle flash and knows the muzzle pivot. The look per quality
// level comes with the quality appliers; here the flash is a renderer switched on per shot.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/media/Renderer.h"

class MuzzleFlashQualiltyApplier : public engine::Script {
public:
    void ShowMuzzleFlash();
    void HideMuzzleFlashes();
    // The pivot's world position, or this object's without one.
    glm::vec3 GetMuzzlePivotPosition() const;
    int32_t FlashCount() const { return m_flashes; }

    engine::Ref<engine::Transform> _muzzlePivot;
    engine::Ref<media::Renderer> _flashRenderer;

private:
    int32_t m_flashes = 0;
};
