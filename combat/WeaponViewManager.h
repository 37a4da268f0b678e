#pragma once
// The local player's first-person weapon rig: one view per weapon definition, made on first use
// and kept for the match. It shows the equipped view, deploys it, plays its shots and reloads,
// hides it while a scope is up, and dresses it with the instance's skin and the side's hands, or
// with the spawn-protection look.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshEffect.h"

class EventIlvulnerability;
class EventPlayerShoot;
class EventStartWeaponSwitch;
class WeaponData;
class WeaponView;
class WeaponViewSettings;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class WeaponViewManager : public engine::Script {
public:
    using WeaponPtr = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;

    // The last manager that initialised, was enabled or handled a switch; it throws naming the
    // manager when there is none. TryInstance gives nullptr instead: the rig lives on the local
    // avatar, so callers test whether one exists.
    static WeaponViewManager* Instance();
    static WeaponViewManager* TryInstance();

    void Init();
    // The view of a definition, made from its first-person template on first use; none when the
    // definition has no template that builds a view (logged).
    WeaponView* GetWeapon(const std::shared_ptr<WeaponData>& definition);
    const WeaponViewSettings& TargetWeaponViewSettings() const;
    // The walking curve position, 0..1.
    float BobbingEvaluateTime() const { return m_walkingEvaluate; }
    // The equipped view's muzzle; the zero vector with nothing equipped.
    glm::vec3 GetMuzzleFlashPosition() const;
    // Sends EventTryReload; when the loadout can reload, ends aiming and reloads the equipped view.
    void StartReload();
    void PlayBombPlant(float seconds);
    void StopBombPlant();
    void TrySpawnIlvulEffect();

    WeaponView* EquippedView() const;
    const std::shared_ptr<WeaponData>& EquippedWeaponData() const { return m_equippedData; }
    bool IsInvulnerable() const { return m_invulnerable; }
    media::MeshEffect* ArmEffect() const { return m_armEffect.Get(); }
    media::MeshEffect* WeaponEffect() const { return m_weaponEffect.Get(); }

    // What the rig reads of the local movement each physics step.
    struct MovementSample {
        bool isMoving = false;
        bool isGrounded = true;
        glm::vec3 velocity{0.0f};  // the character controller's, in world space
    };

    // Set on the avatar template.
    engine::Ref<engine::Transform> _weaponsParent;
    engine::Ref<engine::Transform> _swayPivot, _swayTransform;
    engine::Ref<engine::Transform> _positionBobbing, _positionBobbingVelocity, _positionBobbingPivot;
    engine::Ref<engine::Transform> _rotationBobbing, _rotationBobbingPivot;
    // Where the rig reads the movement; unset, it reads the local avatar's movement component,
    // and without one the rig stands idle on the ground.
    std::function<MovementSample()> _movement;
    engine::Ref<media::Camera> _mainCamera;
    engine::Ref<media::Camera> _weaponCamera;
    std::shared_ptr<WeaponViewSettings> _defaultViewSettings;

    void Update() override;
    void FixedUpdate() override;
    float WalkingTimer() const { return m_walkingTimer; }

protected:
    void Start() override { Init(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnWeaponSwitchStarted(EventStartWeaponSwitch& message);
    void OnPlayerShoot(EventPlayerShoot& message);
    void OnIlvulnerability(EventIlvulnerability& message);
    void DressView(WeaponView& view) const;
    void Publish();

    bool m_initialised = false;
    engine::Ref<media::AudioSource> m_audioSource;
    std::map<uint8_t, engine::Ref<WeaponView>> m_views;
    std::shared_ptr<WeaponData> m_equippedData;
    WeaponPtr m_equippedWeapon;
    glm::vec3 m_restPosition{0.0f};
    bool m_invulnerable = false;
    engine::Ref<media::MeshEffect> m_armEffect;
    engine::Ref<media::MeshEffect> m_weaponEffect;
    static MovementSample LocalMovement();
    void WalkingBobbing(const WeaponViewSettings& s, const MovementSample& m, float dt);
    void IdleBobbing(const WeaponViewSettings& s, float dt);
    void WeaponPositionBobbing(const WeaponViewSettings& s, bool moving, float dt);
    void SwaySystem(const WeaponViewSettings& s, float dt);

    int32_t m_lastMissingView = -1;
    float m_walkingEvaluate = 0.0f;
    float m_walkingTimer = 0.0f;
    bool m_walkingRising = true;
    float m_idlePositionTimer = 0.0f;
    bool m_idlePositionFalling = true;
    float m_idleRotationTimer = 0.0f;
    bool m_idleRotationFalling = true;
    glm::vec3 m_localVelocity{0.0f};
    glm::vec3 m_worldVelocity{0.0f};
    glm::vec3 m_sway{0.0f};
};
