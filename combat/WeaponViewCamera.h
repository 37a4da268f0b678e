#pragma once
// The menus' weapon preview camera: shows one third-person weapon model with a chosen skin and
// renders it into that weapon's preview image (a headless placeholder).
#include <cstdint>
#include <map>
#include <memory>

#include "combat/WeaponsSettings.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/media/Camera.h"
#include "platform/media/RenderTexture.h"

class TPWeaponViewManager;

class WeaponViewCamera : public engine::Script {
public:
    static constexpr int32_t kImageSide = 256;

    // Shows the weapon with the skin for the view type and renders its image at the end of the
    // frame; the image is ready when the routine ends.
    engine::Routine ProcessTargetWeapon(uint8_t weaponId, WeaponsSettings::TPWeaponViewTypes viewType, uint8_t skinId);
    // None before the weapon was rendered.
    std::shared_ptr<media::RenderTexture> GetRenderTextureOfWeapon(uint8_t weaponId) const;
    void ShowPermanent(uint8_t weaponId, uint8_t skinId);
    // The weapon's killcam picture, rendered once at the end of this frame.
    void ShowOneFrame(uint8_t weaponId, uint8_t skinId);

    media::Camera* Camera() const { return m_camera.Get(); }
    TPWeaponViewManager* Models() const { return m_models.Get(); }

protected:
    void Awake() override;

private:
    engine::Ref<media::Camera> m_camera;
    engine::Ref<TPWeaponViewManager> m_models;
    std::map<uint8_t, std::shared_ptr<media::RenderTexture>> m_images;
};
