#pragma once
// The first-person arms-and-weapon model of one weapon definition. Its clips play stretched to
// the timings of the weapon instance's level; a full reload refills the clip after the reload
// time; the saved materials put back what the spawn-protection look added.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/CustomAnimationEvent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/media/Animation.h"
#include "platform/media/AnimationClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/Renderer.h"

class MuzzleFlashQualiltyApplier;
class WeaponData;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class WeaponView : public engine::Script {
public:
    using WeaponPtr = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;

    virtual void PlayIdle();
    // Plays the fire clip over `seconds` (0: normal speed), or over one fire interval when the
    // definition overrides the fire animation time.
    virtual void PlayFire(float seconds);
    virtual void PlayReload();
    virtual void Init(media::AudioSource* audioSource);
    virtual void StartReload();

    void CreateAnimationEvents();
    void RegisterSniperFireToAnimation();
    void PlayDeploy(const WeaponPtr& weapon);
    void StopReload();
    void CheckReload();
    void ShowMuzzleFlash();
    void HideMuzzleFlashes();
    glm::vec3 GetCurrentMuzzleFlashPosition() const;
    void ClearMaterials();

    const std::shared_ptr<::WeaponData>& WeaponData() const { return _weaponData; }
    const WeaponPtr& Weapon() const { return _weapon; }
    media::Renderer* Renderer() const { return _renderer.Get(); }
    media::Renderer* ArmRenderer() const { return _armRenderer.Get(); }
    media::AudioSource* AudioSource() const { return m_audioSource.Get(); }
    media::Animation* Animation() const { return _animation.Get(); }
    const std::vector<CustomAnimationEvent>& AnimationEvents() const { return _animationEvents; }
    void SetAnimationEvents(std::vector<CustomAnimationEvent> events) { _animationEvents = std::move(events); }
    bool Reloading() const { return m_reloading; }
    std::string ReloadName() const { return _reloadClip ? _reloadClip->Name() : std::string(); }
    std::string FireName() const { return _fireClip ? _fireClip->Name() : std::string(); }
    std::string IdleName() const { return _idleClip ? _idleClip->Name() : std::string(); }
    std::string DeployName() const { return _deployClip ? _deployClip->Name() : std::string(); }

    // Set on the template.
    std::shared_ptr<::WeaponData> _weaponData;
    engine::Ref<media::Animation> _animation;
    std::shared_ptr<media::AnimationClip> _deployClip, _idleClip, _fireClip, _reloadClip;
    glm::vec3 OffScreenWeaponPosition{-0.17f, -0.2f, -5.0f};
    engine::Ref<media::Renderer> _renderer;
    engine::Ref<media::Renderer> _armRenderer;
    engine::Ref<MuzzleFlashQualiltyApplier> _muzzleFlash;
    // Shell ejection: one shell per flash from each system in turn.
    std::vector<engine::Ref<media::ParticleSystem>> _shellSystems;
    std::vector<CustomAnimationEvent> _animationEvents;

    std::size_t NextShellSystem() const { return m_nextShell; }

protected:
    // The creation hook: binds the local player's own instance and saves the materials.
    void Awake() override;
    void OnDisable() override;
    // Plays a fire clip as PlayFire does.
    void PlayFireClip(const std::shared_ptr<media::AnimationClip>& clip, float seconds);
    void SetReloading(bool value);
    static float SpeedFor(const media::AnimationClip& clip, float seconds);

    WeaponPtr _weapon;
    engine::Ref<media::AudioSource> m_audioSource;
    std::vector<std::string> m_savedWeaponMaterials, m_savedArmMaterials;
    bool m_hasSavedMaterials = false;
    bool m_reloading = false;
    std::size_t m_nextShell = 0;
    engine::RoutineHandle m_reloadRoutine;

private:
    engine::Routine EndReload();
    void InitMuzzleFlashRenderers();
    void InitAnimationAudioPlayer();
};
