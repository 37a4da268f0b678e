#pragma once
// The shooting component of every avatar. For the local player it turns a held fire button into
// shots at the weapon's fire interval, within the loadout's permission; for a remote avatar it
// replays an announced shot for its effects. Every physics step it updates the spread from the
// movement and the burst, and for the local player the recoil kick and the field of view.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "core/events/ShootData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

namespace platform::services {
class CameraShake;
}

namespace media {
class Camera;
}

class FPSController;
class PlayerNetwork;
class WeaponFireSettings;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class PlayerShooter : public engine::Script {
public:
    using WeaponPtr = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;

    static constexpr int32_t kShotgunPellets = 7;

    // What the shooter reads of the movement component; without one: Standing, speed share 0.
    struct MovementReading {
        PlayerMovementState State = PlayerMovementState::Standing;
        float SpeedShare = 0.0f;
    };
    static MovementReading ReadMovement(const FPSController* controller);

    // Fires the local weapon when due and allowed.
    void CheckFiring();
    // Replays another player's shot from the third-person model.
    void FireForRemote();
    // Builds and announces one shot; bulletSpread is not used.
    void Shoot(int32_t bulletCount, float bulletSpread, const WeaponPtr& weapon, glm::vec3 muzzleFlashPos);
    // Counts the shoot timer down by the frame time; nothing depends on it.
    bool CanShoot();

    // The local player's equipped weapon's fire settings, else the default ones (may be none).
    const WeaponFireSettings* CurrentWeaponFireSettings() const;
    // The local equipped weapon's clip size; 0 without a weapon.
    float MaxBulletCount() const;
    // Burst counter over the clip size (over 1 for a clip size of 0).
    float CurrentBulletEvaluateTime() const;

    float NextFireTime() const { return _nextFireTime; }
    float CurrentBulletSpread() const { return _currentBulletSpread; }
    float BurstCounter() const { return _bulletEvaluateTimeHelper; }
    bool IsDecreasingEvaluate() const { return _isDecreasingEvaluate; }
    const ShootData& LastShootData() const { return _shootData; }
    PlayerMovementState CurrentMovementState() const { return _currentMovementState; }

    // Editor values.
    // The camera whose field of view follows aiming and recoil; none: no zoom.
    engine::Ref<media::Camera> _recoilCamera;
    engine::Ref<engine::Transform> _weaponRecoilParent;
    engine::Ref<engine::Transform> _weaponRecoilParentPivot;
    engine::Ref<engine::Transform> _cameraRecoilParent;
    std::shared_ptr<WeaponFireSettings> _defaultFireSettings;
    // Shakes the first-person camera on local shots; none: no shake.
    engine::Ref<platform::services::CameraShake> _cameraShake;

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    PlayerNetwork* Network() const { return _playerNetwork.Get(); }
    WeaponPtr OwnEquippedWeapon() const;
    void UpdateFireValues();
    void UpdateRecoil(float step, const WeaponFireSettings& settings);

    engine::Ref<engine::Transform> _fpsCameraTransform;
    engine::Ref<PlayerNetwork> _playerNetwork;
    float _shootTimer = 0.0f;
    float _nextFireTime = 0.0f;
    float _currentBulletSpread = 0.0f;
    ShootData _shootData;
    float _evaluationValueForRecoil = 0.0f;
    float _evaluateTimeForScalesValue = 0.0f;
    float _evaluateTimeDecreaseStartTimer = 0.0f;
    float _bulletEvaluateTimeHelper = 0.0f;
    float _evaluateTimeForDecreaseMultiplier = 0.0f;
    float _evaluateTimeForScaleForDecreaseMultiplier = 0.0f;
    bool _isDecreasingEvaluate = false;
    float _currentCameraRotationScale = 0.0f;
    glm::vec3 _cameraRecoilLocalRotation{0.0f};
    float _currentWeaponRotationScale = 0.0f;
    glm::vec3 _weaponRecoilLocalRotation{0.0f};
    PlayerMovementState _currentMovementState = PlayerMovementState::Standing;
};
