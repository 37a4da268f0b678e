/*
 * Renders third-person weapon models into one texture per weapon. ShowOneFrame starts a routine
 * that equips the model, waits for the end of the frame and renders it; GetRenderTextureOfWeapon
 * then hands out the image. The shared settings carry the view type and a ready flag, which is
 * down while a request is waiting.
 */
#include "combat/WeaponViewCamera.h"

#include "combat/TPWeaponView.h"
#include "combat/TPWeaponViewManager.h"
#include "core/Settings.h"
#include "platform/engine/GameObject.h"

void WeaponViewCamera::Awake() {
    m_camera = GetComponent<media::Camera>();
    if (!m_camera) m_camera = GetGameObject()->AddComponent<media::Camera>();
    m_models = GetComponentInChildren<TPWeaponViewManager>(true);
    if (!m_models) m_models = engine::GameObject::Create("Models", GetTransform())->AddComponent<TPWeaponViewManager>();
}

void WeaponViewCamera::ShowPermanent(uint8_t weaponId, uint8_t skinId) {
    if (TPWeaponViewManager* models = m_models.Get()) models->SetWeapon(weaponId, skinId);
}

engine::Routine WeaponViewCamera::ProcessTargetWeapon(uint8_t weaponId, WeaponsSettings::TPWeaponViewTypes viewType,
                                                      uint8_t skinId) {
    WeaponsSettings& settings = Settings<WeaponsSettings>::Instance();
    // Set before the model is equipped and ApplyView runs, so both see this request's view type.
    settings.CurrentWeaponViewType = viewType;
    settings.IsCurrentWeaponRenderReady = false;
    ShowPermanent(weaponId, skinId);
    if (TPWeaponView* model = m_models ? m_models->EquippedWeapon() : nullptr) model->ApplyView();
    co_await engine::WaitForEndOfFrame();
    // Keyed by weapon id alone, so another skin of the same weapon draws over the same texture,
    // and holders of the pointer see the new image.
    auto& image = m_images[weaponId];
    if (!image) image = std::make_shared<media::RenderTexture>(kImageSide, kImageSide);
    if (media::Camera* camera = m_camera.Get()) {
        camera->SetTargetTexture(image);
        camera->Render();
    }
    Settings<WeaponsSettings>::Instance().IsCurrentWeaponRenderReady = true;
}

std::shared_ptr<media::RenderTexture> WeaponViewCamera::GetRenderTextureOfWeapon(uint8_t weaponId) const {
    const auto it = m_images.find(weaponId);
    // Null until a first request for this weapon has got past its end-of-frame wait.
    return it == m_images.end() ? nullptr : it->second;
}

void WeaponViewCamera::ShowOneFrame(uint8_t weaponId, uint8_t skinId) {
    StartRoutine(ProcessTargetWeapon(weaponId, WeaponsSettings::TPWeaponViewTypes::Killcam, skinId));
}
