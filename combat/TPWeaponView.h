#pragma once
// A weapon model in a character's hands as others see it, and in the menus' previews: its skin
// renderers, muzzle flashes (each lit for 0.05 s after the last shot), sounds and hand targets.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/ThirdPersonIKHolder.h"
#include "combat/WeaponsSettings.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/Renderer.h"

class WeaponData;

class TPWeaponView : public engine::Script {
public:
    static constexpr float kFlashTime = 0.05f;

    void Init(media::AudioSource* audioSource);
    void InitMuzzleFlashRenderers() { HideMuzzleFlashes(); }
    // Places the model for the menus' current view type; a later matching entry wins.
    void ApplyView();
    void DoFireProcedures();
    void DoReloadProcedures() { PlaySound(_reloadSound); }
    void DoDeployProcedures() { PlaySound(_deploySound); }
    void ShowMuzzleFlash();
    void HideMuzzleFlashes();
    glm::vec3 GetCurrentMuzzleFlashPosition() const;
    glm::vec3 GetCurrentMuzzleFlashForward() const;

    const std::shared_ptr<::WeaponData>& WeaponData() const { return _weaponData; }
    std::vector<media::Renderer*> Renderers() const;
    const ThirdPersonIKHolder& IKHolder() const { return _ikHolder; }
    void SetAudioSource(media::AudioSource* source) { m_audioSource = source; }
    int32_t MuzzleFlashIndex() const { return m_flashIndex; }

    // Set on the template.
    std::shared_ptr<::WeaponData> _weaponData;
    std::vector<WeaponsSettings::TPWeaponViewData> ViewDatas;
    std::vector<engine::Ref<media::Renderer>> _renderers;
    std::vector<engine::Ref<media::MeshRenderer>> _muzzleFlashRenderers;
    std::shared_ptr<media::AudioClip> _deploySound, _fireSound, _reloadSound;
    ThirdPersonIKHolder _ikHolder;

protected:
    void OnEnable() override { ApplyView(); }

private:
    engine::Routine MuzzleFlash();
    void PlaySound(const std::shared_ptr<media::AudioClip>& clip);

    engine::Ref<media::AudioSource> m_audioSource;
    engine::RoutineHandle m_flashRoutine;
    int32_t m_flashIndex = 0;
};
