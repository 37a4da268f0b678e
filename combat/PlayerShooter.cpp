/*
 * Fires an avatar's equipped weapon and works out the spread and recoil that follow. CheckFiring
 * enforces the fire interval and leads to Shoot, directly for the local player or through
 * FireForRemote for others; Shoot scatters the directions, spends ammo and sends EventPlayerShoot.
 * Each shot raises a bullet count, and its share of the clip is the time at which the weapon's
 * curves are read. FixedUpdate lets that count fall after a delay, moves the recoil parents and
 * camera on the own avatar, and computes the spread that the next Shoot uses. The fire settings
 * and clip size come from the local player's weapon, even on a remote avatar.
 */
#include "combat/PlayerShooter.h"

#include "combat/FPSController.h"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/CameraShakeSettings.h"
#include "combat/LocalInventoryManager.h"
#include "combat/ShotCameraShake.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponData.h"
#include "combat/WeaponFireSettings.h"
#include "combat/WeaponViewManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerShoot.h"
#include "hud/CrossHair.h"
#include "match/PlayerStats.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/media/Camera.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

// A curve the settings leave out reads as 0.
float Evaluate(const WeaponFireSettings::Curve& curve, float t) { return curve ? curve->Evaluate(t) : 0.0f; }

// Any missing link, from the weapon to its catalog entry to the definition, ends in null, which
// the callers below read as no.
const WeaponData* DefinitionOf(const PlayerWeaponData* weapon) {
    if (!weapon || !weapon->CatalogWeapon()) return nullptr;
    return weapon->CatalogWeapon()->WeaponData.get();
}

bool IsShotgun(const PlayerWeaponData& weapon) {
    const WeaponData* definition = DefinitionOf(&weapon);
    return definition && definition->WeaponType() == WeaponTypes::Shotgun;
}

bool IsUnlimited(const PlayerWeaponData& weapon) {
    // The instance's ammo record has the final say; the definition is asked only while there is no
    // record.
    if (weapon.AmmoData()) return weapon.AmmoData()->Unlimited();
    const WeaponData* definition = DefinitionOf(&weapon);
    return definition && definition->Unlimited();
}

// Linear interpolation of rotations, normalised, along the shorter way.
glm::quat MoveTowards(const glm::quat& from, const glm::quat& to, float factor) {
    // Clamped so that a large step or speed lands on the target and does not overshoot it.
    const float t = std::clamp(factor, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; flipping the sign when the dot product
    // is negative keeps the interpolation from going the long way round.
    const glm::quat target = glm::dot(from, to) < 0.0f ? -to : to;
    return glm::normalize(glm::quat(from.w + (target.w - from.w) * t, from.x + (target.x - from.x) * t,
                                    from.y + (target.y - from.y) * t, from.z + (target.z - from.z) * t));
}

LocalInventoryManager::WeaponPtr LocalEquippedWeapon() {
    return LocalInventoryManager::Instance()->EquippedWeapon();
}

}  // namespace

PlayerShooter::MovementReading PlayerShooter::ReadMovement(const FPSController* controller) {
    // Without a movement component the avatar stands still.
    if (controller == nullptr) return MovementReading{};
    return MovementReading{static_cast<PlayerMovementState>(controller->movementState),
                           controller->VelocityMagnitudeClamped()};
}

void PlayerShooter::Start() {
    _playerNetwork = GetGameObject()->GetComponent<PlayerNetwork>();
    // The camera may still be missing at this point, so Shoot asks for it again.
    if (PlayerNetwork* network = Network()) _fpsCameraTransform = network->PlayerMainCameraTransform();
}

// The weapon from this avatar's own match record. LocalEquippedWeapon differs: it reads the local
// player's inventory whichever avatar this component sits on.
PlayerShooter::WeaponPtr PlayerShooter::OwnEquippedWeapon() const {
    PlayerNetwork* network = Network();
    PlayerStats* record = network ? network->Stats() : nullptr;
    return record ? record->Inventory().EquippedWeapon() : nullptr;
}

const WeaponFireSettings* PlayerShooter::CurrentWeaponFireSettings() const {
    const WeaponPtr weapon = LocalEquippedWeapon();
    const WeaponData* definition = DefinitionOf(weapon.get());
    if (definition && definition->WeaponFireSettings()) return definition->WeaponFireSettings().get();
    // May be null as well, so callers check the result before reading a curve.
    return _defaultFireSettings.get();
}

float PlayerShooter::MaxBulletCount() const {
    const WeaponPtr weapon = LocalEquippedWeapon();
    return weapon && weapon->LevelData() ? static_cast<float>(weapon->LevelData()->AmmoPerClip) : 0.0f;
}

float PlayerShooter::CurrentBulletEvaluateTime() const {
    const float clip = MaxBulletCount();
    // The bullet count as a share of the clip: 6 bullets with a clip of 30 read the curves at 0.2.
    // An unknown or zero clip size divides by 1 and gives the plain count.
    return _bulletEvaluateTimeHelper / (clip == 0.0f ? 1.0f : clip);
}

bool PlayerShooter::CanShoot() {
    // Every call takes one frame's time off the timer, so a second call in the same frame would
    // make it run down too fast.
    _shootTimer -= engine::Time::deltaTime();
    return _shootTimer <= 0.0f;
}

void PlayerShooter::CheckFiring() {
    PlayerNetwork* network = Network();
    if (!network) return;
    const WeaponPtr weapon = OwnEquippedWeapon();
    if (!weapon) return;
    const float now = engine::Time::time();
    // The next time is counted from the shot actually made: with a FireRate of 0.1, firing at 12.0
    // blocks calls before 12.1. Time lost between frames is not made up.
    if (now < _nextFireTime) return;
    // A remote avatar skips the local CanFire check and the camera shake; its effects are played
    // by FireForRemote.
    if (!network->IsMine()) {
        FireForRemote();
    } else if (LocalInventoryManager::Instance()->CanFire()) {
        const WeaponViewManager* views = WeaponViewManager::TryInstance();
        // Without a first-person view the shot's muzzle position falls back to the avatar's own
        // position.
        const glm::vec3 muzzle = views ? views->GetMuzzleFlashPosition() : GetTransform()->Position();
        Shoot(IsShotgun(*weapon) ? kShotgunPellets : 1, 0.0f, weapon, muzzle);
        network->Fire();
        const WeaponData* definition = DefinitionOf(weapon.get());
        platform::services::CameraShake* shake = _cameraShake.Get();
        if (shake && definition && definition->CameraShakeSettings()) {
            shake->Shake(ToShakeRequest(*definition->CameraShakeSettings()));
        }
    }
    // A refused shot waits a full interval too.
    _nextFireTime = now + (weapon->LevelData() ? weapon->LevelData()->FireRate : 0.0f);
}

// Has no interval check of its own; CheckFiring provides it, so a direct call fires at once.
void PlayerShooter::FireForRemote() {
    PlayerNetwork* network = Network();
    if (!network) return;
    TPWeaponViewManager* thirdPerson = network->TPWeaponViewManager();
    PlayerStats* record = network->Stats();
    // The third-person view is required because it supplies the muzzle position, and a player with
    // no health left must not fire.
    if (!thirdPerson || !record || record->Health <= 0) return;
    const WeaponPtr weapon = record->Inventory().EquippedWeapon();
    if (!weapon) return;
    Shoot(IsShotgun(*weapon) ? kShotgunPellets : 1, 0.0f, weapon, thirdPerson->GetMuzzleFlashPosition());
    thirdPerson->DoFireProcedures();
    if (SoldierAnimator* animator = network->SoldierAnimator()) animator->StartAttackTrigger();
}

// Run once per shot, whatever the number of pellets. It stops a running decrease and restarts the
// delay before the next one, so steady fire keeps the count climbing.
void PlayerShooter::UpdateFireValues() {
    _isDecreasingEvaluate = false;
    // Raised before the delay is read, so this shot is included: the sixth bullet of a clip of 30
    // reads the delay curve at 0.2.
    _bulletEvaluateTimeHelper += 1.0f;
    const WeaponFireSettings* settings = CurrentWeaponFireSettings();
    _evaluateTimeDecreaseStartTimer =
        settings ? Evaluate(settings->EvaluateTimeDecreaseStartTime, CurrentBulletEvaluateTime()) : 0.0f;
}

void PlayerShooter::Shoot(int32_t bulletCount, float /*bulletSpread*/, const WeaponPtr& weapon,
                          glm::vec3 muzzleFlashPos) {
    PlayerNetwork* network = Network();
    if (!weapon || !network) return;
    if (!_fpsCameraTransform) _fpsCameraTransform = network->PlayerMainCameraTransform();
    const engine::Transform* camera = _fpsCameraTransform ? _fpsCameraTransform.Get() : GetTransform();

    // A negative count is lifted to 0, since converted to size_t it would ask for an enormous
    // vector.
    std::vector<glm::vec3> directions(static_cast<size_t>(std::max(bulletCount, 0)));
    engine::Random& random = engine::World::Get().GetRandom();
    const glm::vec3 forward = camera->Forward();
    // With a spread of 0.02 the first pellet is moved by 0.02 and the third by 0.06, in a random
    // direction. A single bullet is scattered too, as the factor starts at 1.
    for (size_t i = 0; i < directions.size(); ++i) {
        // Later pellets scatter wider; the directions stay unnormalised.
        directions[i] = forward + random.OnUnitSphere() * (static_cast<float>(i + 1) * _currentBulletSpread);
    }
    // The new count does not touch _currentBulletSpread; it affects the spread from the next
    // FixedUpdate on.
    UpdateFireValues();

    const WeaponData* definition = DefinitionOf(weapon.get());
    const bool melee = definition && definition->WeaponType() == WeaponTypes::Melee;
    PlayerStats* record = network->Stats();
    const float range = weapon->LevelData() ? weapon->LevelData()->Range : 0.0f;
    // The directions are moved into the shot data, so the local vector must not be read after
    // this.
    _shootData = ShootData(network->PlayerID(), record ? record->PlayerTeamValue() : PlayerTeam::None, weapon,
                           muzzleFlashPos, !melee, camera->Position(), std::move(directions), range,
                           network->IsMine(), !melee);

    const bool training = GameSettings::tutorial();
    if (network->IsMine()) {
        const float fireRate = weapon->LevelData() ? weapon->LevelData()->FireRate : 0.0f;
        CrossHair::Instance()->ChangeCrossHairSize(3.0f * (definition ? definition->CrosshairFireSize() : 0.0f), false,
                                                   fireRate / 2.0f, false);
        // The local player's ammo is spent through LocalInventoryManager, so the unlimited check
        // uses that manager's weapon and not the parameter. Neither training nor an unlimited
        // weapon uses up ammo.
        const WeaponPtr localWeapon = LocalEquippedWeapon();
        if (!training && localWeapon && !IsUnlimited(*localWeapon)) {
            LocalInventoryManager::Instance()->TryDeductAmmo();
        }
    } else if (!training && !IsUnlimited(*weapon) && weapon->AmmoData()) {
        // Every client follows every player's clip.
        weapon->AmmoData()->DeductAmmo();
    }
    // Sent last, so listeners run after the fire values and the ammo have been updated.
    EventManager::Send(EventPlayerShoot::Create(_shootData));
}

void PlayerShooter::FixedUpdate() {
    PlayerNetwork* network = Network();
    if (!network || !network->Stats()) return;
    const WeaponPtr weapon = OwnEquippedWeapon();
    if (!weapon) return;
    const WeaponFireSettings* settings = CurrentWeaponFireSettings();
    const float step = engine::Time::fixedDeltaTime();

    if (_evaluateTimeDecreaseStartTimer > 0.0f) _evaluateTimeDecreaseStartTimer -= step;
    // The flag makes this run once per decrease: both multipliers are taken from the share at the
    // moment the delay ends and stay fixed while the count falls.
    if (_evaluateTimeDecreaseStartTimer <= 0.0f && !_isDecreasingEvaluate) {
        _isDecreasingEvaluate = true;
        const float share = CurrentBulletEvaluateTime();
        _evaluateTimeForDecreaseMultiplier = settings ? Evaluate(settings->EvaluateTimeDecreaseMultiplier, share) : 0.0f;
        _evaluateTimeForScaleForDecreaseMultiplier =
            settings ? Evaluate(settings->PositionScalerTimeDecreaseMultiplier, share) : 0.0f;
    }
    // Placed after the timer so that the delay still runs without settings, in which case the
    // multipliers were set to 0 above.
    if (!settings) return;
    // Also lowers the bullet count, so it must come before the spread below is read from that
    // count.
    if (network->IsMine()) UpdateRecoil(step, *settings);

    const MovementReading movement = ReadMovement(network->GetFPSController());
    _currentMovementState = movement.State;
    // The standing curve serves every state other than crouching and being in the air.
    const WeaponFireSettings::Curve* speedCurve = &settings->SpreadCurveWithPlayerSpeedStanding;
    if (movement.State == PlayerMovementState::Crouch) speedCurve = &settings->SpreadCurveWithPlayerSpeedCrouching;
    if (movement.State == PlayerMovementState::InAir) speedCurve = &settings->SpreadCurveWithPlayerSpeedInAir;
    const float levelSpread = weapon->LevelData() ? weapon->LevelData()->Spread : 0.0f;
    // The factors multiply, so a missing curve, which reads as 0, removes the spread entirely. For
    // example, 0.5 for speed, a multiplier of 2, 0.4 for the bullet count and a level spread of
    // 0.1 give 0.04.
    _currentBulletSpread = Evaluate(*speedCurve, movement.SpeedShare) * settings->SpreadMultiplier *
                           Evaluate(settings->SpreadCurveWithBulletCount, CurrentBulletEvaluateTime()) * levelSpread;

    const WeaponPtr localWeapon = LocalEquippedWeapon();
    const WeaponData* localDefinition = DefinitionOf(localWeapon.get());
    if (localDefinition && localDefinition->CameraShakeSettings()) {
        // Prepares the rotation of the shake settings for the current share; CheckFiring builds
        // its shake request from the settings of the weapon being fired.
        localDefinition->CameraShakeSettings()->EvaluateRotation(CurrentBulletEvaluateTime());
    }
}

void PlayerShooter::UpdateRecoil(float step, const WeaponFireSettings& settings) {
    if (_isDecreasingEvaluate) {
        // The fall is in bullets per second: with a step of 0.02 and a multiplier of 10, each step
        // removes 0.2, so three bullets are gone after about 15 steps.
        if (_bulletEvaluateTimeHelper > 0.0f) _bulletEvaluateTimeHelper -= step * _evaluateTimeForDecreaseMultiplier;
        if (_bulletEvaluateTimeHelper < 0.0f) _bulletEvaluateTimeHelper = 0.0f;
        // The exact comparison works because the line above writes a plain 0. With the flag
        // cleared, this same step already goes through the recoil branch below, at share 0.
        if (_bulletEvaluateTimeHelper == 0.0f) _isDecreasingEvaluate = false;
    }
    const float share = CurrentBulletEvaluateTime();
    _evaluationValueForRecoil = Evaluate(settings.EvaluateTimeValueByBullet, share);
    // The two scale curves are read at the highest recoil value reached so far, not at the current
    // one, so a falling value does not shrink the scale.
    _evaluateTimeForScalesValue = std::max(_evaluateTimeForScalesValue, _evaluationValueForRecoil);

    engine::Transform* cameraParent = _cameraRecoilParent.Get();
    engine::Transform* weaponParent = _weaponRecoilParent.Get();
    if (_isDecreasingEvaluate) {
        // Both return at the weapon's rate.
        const float factor = step * settings.RecoilWeaponRotatonLerpSpeed;
        const glm::quat rest(1.0f, 0.0f, 0.0f, 0.0f);
        if (cameraParent) cameraParent->SetLocalRotation(MoveTowards(cameraParent->LocalRotation(), rest, factor));
        if (weaponParent) weaponParent->SetLocalRotation(MoveTowards(weaponParent->LocalRotation(), rest, factor));
        _cameraRecoilLocalRotation = glm::vec3(0.0f);
        _weaponRecoilLocalRotation = glm::vec3(0.0f);
    } else {
        // The curves give an absolute rotation, and every step covers part of the way still left
        // to it, so the kick is eased in and not added up shot by shot.
        const float recoil = _evaluationValueForRecoil;
        _currentCameraRotationScale =
            Evaluate(settings.RecoilCameraRotationScaleInTime, _evaluateTimeForScalesValue) * settings.CameraRotationScale;
        _cameraRecoilLocalRotation = glm::vec3(Evaluate(settings.RecoilCameraRotationX, recoil),
                                               Evaluate(settings.RecoilCameraRotationY, recoil),
                                               Evaluate(settings.RecoilCameraRotationZ, recoil)) *
                                     _currentCameraRotationScale;
        if (cameraParent) {
            // With a step of 0.02 and a speed of 20, each step covers 0.4 of the remaining turn.
            cameraParent->SetLocalRotation(MoveTowards(cameraParent->LocalRotation(),
                                                       engine::Transform::FromEuler(_cameraRecoilLocalRotation),
                                                       step * settings.RecoilCameraRotatonLerpSpeed));
        }
        // The pivot is moved in this branch alone; while the recoil returns to rest it stays where
        // it is.
        if (engine::Transform* pivot = _weaponRecoilParentPivot.Get()) {
            const float t = std::clamp(settings.WeaponRotationPositionPivotLerpSpeed * step, 0.0f, 1.0f);
            pivot->SetLocalPosition(glm::mix(pivot->LocalPosition(), settings.WeaponRotationPositionPivot, t));
        }
        _currentWeaponRotationScale =
            Evaluate(settings.RecoilWeaponRotationScaleInTime, _evaluateTimeForScalesValue) * settings.WeaponRotationScale;
        _weaponRecoilLocalRotation = glm::vec3(Evaluate(settings.RecoilWeaponRotationX, recoil),
                                               Evaluate(settings.RecoilWeaponRotationY, recoil),
                                               Evaluate(settings.RecoilWeaponRotationZ, recoil)) *
                                     _currentWeaponRotationScale;
        if (weaponParent) {
            weaponParent->SetLocalRotation(MoveTowards(weaponParent->LocalRotation(),
                                                       engine::Transform::FromEuler(_weaponRecoilLocalRotation),
                                                       step * settings.RecoilWeaponRotatonLerpSpeed));
        }
    }

    media::Camera* camera = _recoilCamera.Get();
    // The recoil camera is optional; the rotations above have already been applied without it.
    if (!camera) return;
    const bool aiming = LocalInventoryManager::Instance()->IsAiming;
    const WeaponPtr localWeapon = LocalEquippedWeapon();
    const WeaponData* definition = DefinitionOf(localWeapon.get());
    const float aimFOV = definition ? definition->AimFOV() : 0.0f;
    // Aiming uses the weapon's own field of view, otherwise the player's default setting.
    float target = aiming ? aimFOV : GameSettings::defaultFOV();
    float rate = 15.0f;
    if (settings.IsCameraFOVChangable) {
        // The recoil change is left out while aiming, which keeps the aimed view at the weapon's
        // field of view; the slower rate applies in both cases.
        if (!aiming) target += Evaluate(settings.RecoilCameraFOV, share);
        rate = 7.0f;
    }
    // At a rate of 15 and a step of 0.02 the factor is 0.3: going from 60 to 40 gives 54, then
    // 49.8, quick at first and slower near the target.
    const float t = std::clamp(step * rate, 0.0f, 1.0f);
    const float current = camera->FieldOfView();
    camera->SetFieldOfView(current + (target - current) * t);
}
