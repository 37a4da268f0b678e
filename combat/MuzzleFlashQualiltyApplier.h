#pragma once
// Plays and hides a first-person muzzle flash and knows the muzzle pivot. The look per quality
// level comes with the quality appliers; here the flash is a renderer shown for a moment per shot.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/media/Renderer.h"

class MuzzleFlashQualiltyApplier : public engine::Script {
public:
    // How long one shot's flash stays lit, seconds.
    static constexpr float kFlashTime = 0.05f;

    // Lights the flash for kFlashTime, from the start again on every shot; nothing while the
    // applier is not active in the scene.
    void ShowMuzzleFlash();
    void HideMuzzleFlashes();
    // The pivot's world position, or this object's without one.
    glm::vec3 GetMuzzlePivotPosition() const;
    int32_t FlashCount() const { return m_flashes; }

    engine::Ref<engine::Transform> _muzzlePivot;
    engine::Ref<media::Renderer> _flashRenderer;

private:
    engine::Routine Flash();

    int32_t m_flashes = 0;
    engine::RoutineHandle m_flash;
};
