/*
 * Keeps the local player's weapon views and moves the rig's pivots. A switch event finds or builds
 * the view, swaps it in and stores the equipped weapon, its definition and the rest position;
 * shots, reloads, planting and the protection look then reach the view through EquippedView, which
 * looks it up by that definition. Update places the view itself, at rest or off screen.
 * FixedUpdate moves the pivots: first the walking or idle pass, then the velocity offset, which
 * reads the velocities stored by the walking pass, then sway. The event handlers are registered in
 * OnEnable and removed in OnDisable.
 */
#include "combat/WeaponViewManager.h"

#include <algorithm>
#include <typeinfo>

#include <glm/geometric.hpp>

#include "backend/PlayerWeaponData.h"
#include "combat/FPSController.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponView.h"
#include "combat/WeaponViewSettings.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/MissingManager.h"
#include "core/Settings.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventTryReload.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"
#include "platform/physics/CharacterController.h"

namespace {

struct State {
    engine::Ref<WeaponViewManager> instance;
};

// Eases a toward b by rate x dt, the fraction kept within 0..1.
float Fraction(float rate, float dt) { return std::clamp(rate * dt, 0.0f, 1.0f); }

// An unset curve reads as 0, so its axis eases to zero instead of keeping its last value.
float At(const WeaponViewSettings::Curve& curve, float t) { return curve ? curve->Evaluate(t) : 0.0f; }

// Limits the size of a and keeps its sign: with limit 2, 3 becomes 2 and -3 becomes -2. A limit of
// 0 switches the effect off.
float ClampSym(float a, float limit) { return a > 0.0f ? std::min(a, limit) : std::max(a, -limit); }

// Moves by a fraction of the remaining distance, so repeated steps slow down near the target: at
// 0.25, a gap of 8 becomes 6, then 4.5. A pivot that is not set is skipped.
void EaseLocalPosition(const engine::Ref<engine::Transform>& t, const glm::vec3& target, float fraction) {
    if (engine::Transform* transform = t.Get())
        transform->SetLocalPosition(glm::mix(transform->LocalPosition(), target, fraction));
}

void EaseLocalRotation(const engine::Ref<engine::Transform>& t, const glm::vec3& eulerTarget, float fraction) {
    if (engine::Transform* transform = t.Get()) {
        const glm::quat target = engine::Transform::FromEuler(eulerTarget);
        glm::quat from = transform->LocalRotation();
        // A quaternion and its negative are the same rotation. Flipping one when the dot product
        // is negative makes the blend take the shorter way round, and also keeps the two from
        // cancelling out to a zero length before the normalize.
        if (glm::dot(from, target) < 0.0f) from = -from;
        // A component-wise mix of two unit quaternions is shorter than unit length, so it is
        // normalized before use.
        transform->SetLocalRotation(glm::normalize(glm::mix(from, target, fraction)));
    }
}

}  // namespace

WeaponViewManager* WeaponViewManager::Instance() {
    WeaponViewManager* live = TryInstance();
    if (!live) MissingManager::Throw(typeid(WeaponViewManager));
    return live;
}

// May give nullptr, both before any manager has published itself and when the reference no longer
// resolves.
WeaponViewManager* WeaponViewManager::TryInstance() { return engine::WorldLocal<State>::Get().instance.Get(); }

void WeaponViewManager::Publish() { engine::WorldLocal<State>::Get().instance = this; }

// Runs from Start and also from the first weapon switch, which may come before Start. The flag
// makes the second call do nothing, so no second audio source is looked up or added.
void WeaponViewManager::Init() {
    if (m_initialised) return;
    Publish();
    m_audioSource = GetComponent<media::AudioSource>();
    if (!m_audioSource) m_audioSource = GetGameObject()->AddComponent<media::AudioSource>();
    m_audioSource->SetPriority(0);
    m_initialised = true;
}

void WeaponViewManager::OnEnable() {
    Publish();
    EventManager::RegisterHandler<EventStartWeaponSwitch, &WeaponViewManager::OnWeaponSwitchStarted>(this);
    EventManager::RegisterHandler<EventPlayerShoot, &WeaponViewManager::OnPlayerShoot>(this);
    EventManager::RegisterHandler<EventIlvulnerability, &WeaponViewManager::OnIlvulnerability>(this);
}

// Takes off the three handlers that OnEnable put on. The published instance is not reset here.
void WeaponViewManager::OnDisable() {
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &WeaponViewManager::OnWeaponSwitchStarted);
    EventManager::UnregisterHandler<EventPlayerShoot>(this, &WeaponViewManager::OnPlayerShoot);
    EventManager::UnregisterHandler<EventIlvulnerability>(this, &WeaponViewManager::OnIlvulnerability);
}

// Returns the cached view while its reference still resolves; otherwise builds a new one and
// overwrites the entry. Views are keyed by definition ID, so two instances of one weapon with
// different skins share a view, and the switch handler has to dress it again each time.
WeaponView* WeaponViewManager::GetWeapon(const std::shared_ptr<WeaponData>& definition) {
    if (!definition) return nullptr;
    if (const auto it = m_views.find(definition->ID()); it != m_views.end() && it->second) return it->second.Get();
    engine::Transform* parent = _weaponsParent ? _weaponsParent.Get() : GetTransform();
    // Made at the parent's pose, so the template's own local placement is kept.
    engine::GameObject* made = GetWorld().Instantiate(definition->FPSTemplate(), parent->Position(), parent->Rotation(), parent);
    WeaponView* view = made ? made->GetComponentInChildren<WeaponView>(true) : nullptr;
    if (!view) {
        // Remembers the last failing ID so that repeated requests for one broken weapon log once.
        // The initial -1 lies outside the uint8_t range of the view keys, so the first failure is
        // logged whatever its ID.
        if (m_lastMissingView != definition->ID())
            engine::LogError("Weapon " + std::to_string(definition->ID()) + " has no first-person view");
        m_lastMissingView = definition->ID();
        // An object without a view would never enter m_views, so nothing here could find it again
        // to hide or reuse it.
        if (made) engine::Destroy(made);
        return nullptr;
    }
    m_views[definition->ID()] = view;
    // Init goes before CreateAnimationEvents: a shotgun's Init adds its shell event only to a
    // reload clip without events, so events put on that clip earlier would keep the shell event
    // off it.
    view->Init(m_audioSource.Get());
    view->CreateAnimationEvents();
    return view;
}

// Uses find, so asking never adds an empty entry. The result is null before the first successful
// switch and when the stored view no longer resolves; callers have to test it.
WeaponView* WeaponViewManager::EquippedView() const {
    if (!m_equippedData) return nullptr;
    const auto it = m_views.find(m_equippedData->ID());
    return it == m_views.end() ? nullptr : it->second.Get();
}

// The equipped definition's settings come first, then the rig's default, then a static set of
// initial values. The static outlives the call, so a reference can be returned even with nothing
// equipped.
const WeaponViewSettings& WeaponViewManager::TargetWeaponViewSettings() const {
    if (m_equippedData && m_equippedData->WeaponViewSettings()) return *m_equippedData->WeaponViewSettings();
    if (_defaultViewSettings) return *_defaultViewSettings;
    static const WeaponViewSettings kDefaults{};  // a constant: the constructor defaults
    return kDefaults;
}

glm::vec3 WeaponViewManager::GetMuzzleFlashPosition() const {
    const WeaponView* view = EquippedView();
    return view ? view->GetCurrentMuzzleFlashPosition() : glm::vec3(0.0f);
}

// Swaps the shown weapon. The steps depend on their order: the old view is found through
// m_equippedData, so it must be put away before that field changes, and DressView reads the new
// weapon and definition, so it comes last.
void WeaponViewManager::OnWeaponSwitchStarted(EventStartWeaponSwitch& message) {
    // With no views yet, Start may not have run, and GetWeapon is about to hand the audio source
    // to the new view.
    if (m_views.empty()) Init();
    Publish();
    const WeaponPtr weapon = message.PlayerWeaponData();
    LocalInventoryManager::Instance()->IsAiming = false;
    const auto& catalog = weapon ? weapon->CatalogWeapon() : nullptr;
    std::shared_ptr<WeaponData> definition = catalog ? catalog->WeaponData : nullptr;
    // A weapon without a catalog entry, or whose entry has no definition, is looked up in the
    // settings by its ID.
    if (!definition && weapon) definition = Settings<WeaponsSettings>::Instance().GetWeapon(weapon->WeaponId());
    WeaponView* view = GetWeapon(definition);
    // Without a view the previous weapon stays equipped and shown, although aiming has already
    // ended.
    if (!view) return;
    view->HideMuzzleFlashes();
    // Also when it is the same view: hiding it stops its running reload.
    if (WeaponView* old = EquippedView()) {
        // Update may have left the old view off screen behind a scope. It goes back to its rest
        // position here because the same view may be the new one, and its local position is read
        // again below as the rest position; otherwise the off-screen place would be kept as rest.
        old->GetGameObject()->SetActive(false);
        old->GetTransform()->SetLocalPosition(m_restPosition);
    }
    view->GetGameObject()->SetActive(true);
    view->PlayDeploy(weapon);
    m_equippedWeapon = weapon;
    m_equippedData = definition;
    m_restPosition = view->GetTransform()->LocalPosition();
    // While protection is on, the effects follow the renderers of the new view; otherwise the
    // view, which may have been cached since an earlier protection, is cleared before it is
    // dressed.
    if (m_invulnerable) {
        if (media::MeshEffect* arm = m_armEffect.Get()) arm->Retarget(view->ArmRenderer());
        if (media::MeshEffect* effect = m_weaponEffect.Get()) effect->Retarget(view->Renderer());
    } else {
        view->ClearMaterials();
    }
    DressView(*view);
}

// Applies the equipped instance's skin to both the arms and the weapon. Weapons in the Special
// slot and skins missing from the settings leave the view as it is. Without local player stats the
// team stays None.
void WeaponViewManager::DressView(WeaponView& view) const {
    if (!m_equippedData || !m_equippedWeapon || m_equippedData->SlotType() == SlotTypes::Special) return;
    const auto skin = Settings<WeaponsSettings>::Instance().GetSkin(m_equippedWeapon->WeaponId(), m_equippedWeapon->SkinId());
    if (!skin) return;
    PlayerTeam team = PlayerTeam::None;
    if (PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats()) team = local->PlayerTeamValue();
    skin->ApplySkinToRenderer(view.ArmRenderer(), view.Renderer(), ViewType::FirstPerson, team);
}

void WeaponViewManager::OnPlayerShoot(EventPlayerShoot& message) {
    // The event also carries other players' shots, which must not animate this rig.
    if (!message.ShootData().IsLocal()) return;
    WeaponView* view = EquippedView();
    if (!view) return;
    view->PlayFire(0.0f);
    view->ShowMuzzleFlash();
    if (view->Reloading()) view->StopReload();
}

// EventTryReload goes out even when the reload is then refused. Aiming ends as soon as the loadout
// allows a reload, but the view's animation and the networked reload start together or not at all:
// both need a local player and an active equipped view.
void WeaponViewManager::StartReload() {
    EventManager::Send(EventTryReload::Create());
    LocalInventoryManager* loadout = LocalInventoryManager::Instance();
    if (!loadout->CanReload()) return;
    loadout->IsAiming = false;
    EventManager::Send(EventAimChange::Create(false));
    PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
    WeaponView* view = EquippedView();
    if (!local || !view || !view->GetGameObject()->ActiveInHierarchy()) return;
    view->StartReload();
    local->StartPlayerReload();
}

// Planting reuses the equipped view's fire animation and passes the plant's length, where an
// ordinary shot passes 0.
void WeaponViewManager::PlayBombPlant(float seconds) {
    if (WeaponView* view = EquippedView()) view->PlayFire(seconds);
}

void WeaponViewManager::StopBombPlant() {
    if (WeaponView* view = EquippedView()) view->PlayIdle();
}

void WeaponViewManager::TrySpawnIlvulEffect() {
    // The two effects are made in one go, so the arm effect stands for both and later calls do
    // nothing while it exists.
    if (m_armEffect) return;
    const GameModeBase* mode = InGameController::Instance()->CurrentGameMode();
    const PlayerNetworkSettings* settings = mode ? mode->PlayerNetworkSettings().get() : nullptr;
    m_armEffect = PlayerNetworkSettings::InstantiateIlvulEffect(settings, GetWorld(), nullptr, true);
    m_weaponEffect = PlayerNetworkSettings::InstantiateIlvulEffect(settings, GetWorld(), nullptr, true);
}

// Switching on records the flag, and the next weapon switch then retargets the effects. Switching
// off deactivates both effects and restores the equipped view in the same order as a switch: clear
// first, then dress.
void WeaponViewManager::OnIlvulnerability(EventIlvulnerability& message) {
    if (!message.IsLocal()) return;
    TrySpawnIlvulEffect();
    m_invulnerable = message.IsOn();
    if (m_invulnerable) return;
    if (media::MeshEffect* effect = m_weaponEffect.Get()) effect->GetGameObject()->SetActive(false);
    if (media::MeshEffect* arm = m_armEffect.Get()) arm->GetGameObject()->SetActive(false);
    if (WeaponView* view = EquippedView()) {
        view->ClearMaterials();
        DressView(*view);
    }
}

// Runs each frame with a view equipped. The weapon camera copies the main camera's field of view,
// so both zoom together. Only scoped weapons move off screen while aiming; other weapons keep the
// position they had, and leaving aim puts the view back at rest.
void WeaponViewManager::Update() {
    WeaponView* view = EquippedView();
    if (!view) return;
    if (media::Camera* weaponCamera = _weaponCamera.Get())
        if (const media::Camera* main = _mainCamera.Get()) weaponCamera->SetFieldOfView(main->FieldOfView());
    if (LocalInventoryManager::Instance()->IsAiming) {
        if (m_equippedData && m_equippedData->AimType() == AimTypes::Scope)
            view->GetTransform()->SetLocalPosition(view->OffScreenWeaponPosition);
    } else {
        view->GetTransform()->SetLocalPosition(m_restPosition);
    }
}

WeaponViewManager::MovementSample WeaponViewManager::LocalMovement() {
    PlayerNetwork* avatar = GameNetworkManager::Instance().LocalPlayer();
    const FPSController* mover = avatar ? avatar->GetFPSController() : nullptr;
    // The default sample is still and grounded, which sends FixedUpdate down the idle path.
    if (mover == nullptr) return MovementSample{};
    const physics::CharacterController* capsule = mover->Controller();
    return MovementSample{mover->isMoving, mover->isGrounded, capsule ? capsule->Velocity() : glm::vec3(0.0f)};
}

// Being airborne counts as walking even without movement input, because the walking pass is the
// one that refreshes the velocities. WeaponPositionBobbing must follow it to use this step's
// values. The settings are fetched each step, so a weapon switch takes effect at once.
void WeaponViewManager::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    const MovementSample movement = _movement ? _movement() : LocalMovement();
    const WeaponViewSettings& settings = TargetWeaponViewSettings();
    if (movement.isMoving || !movement.isGrounded)
        WalkingBobbing(settings, movement, dt);
    else
        IdleBobbing(settings, dt);
    WeaponPositionBobbing(settings, movement.isMoving, dt);
    SwaySystem(settings, dt);
}

// Eases the two pivots to their walking offsets, then drives the bob by distance covered, not by
// time, so faster movement bobs faster.
void WeaponViewManager::WalkingBobbing(const WeaponViewSettings& s, const MovementSample& m, float dt) {
    EaseLocalRotation(_positionBobbingPivot, s.PositionBobbingPivotRotationOffset,
                      Fraction(s.PositionBobbingPivotRotationOffsetLerpSpeed, dt));
    EaseLocalPosition(_rotationBobbingPivot, s.RotationBobbingPivotPositionOffset,
                      Fraction(s.RotationBobbingPivotPositionOffsetLerpSpeed, dt));
    // Stored before the airborne return below, since WeaponPositionBobbing needs them during a
    // jump or fall as well.
    m_localVelocity = GetTransform()->InverseTransformDirection(m.velocity);
    m_worldVelocity = m.velocity;
    if (!m.isGrounded) {
        // Restarts near the beginning of the cycle after landing; the curve position stays.
        m_walkingTimer = m_walkingEvaluate * (1.0f - Fraction(s.StopBobbingLerpSpeed, dt));
        return;
    }
    // Local speed times step time is the distance covered. At speed 5, a step of 0.02 and the
    // default multiplier 0.1, the timer moves by 0.01.
    const float step = glm::length(m_localVelocity) * dt * s.SpeedMultiplier;
    m_walkingTimer += m_walkingRising ? step : -step;
    // The timer runs back and forth between 0 and 10. It is set exactly to the end it passes,
    // which keeps p, and so BobbingEvaluateTime, within 0..1.
    if (m_walkingRising && m_walkingTimer >= 10.0f) {
        m_walkingTimer = 10.0f;
        m_walkingRising = false;
    } else if (!m_walkingRising && m_walkingTimer <= 0.0f) {
        m_walkingTimer = 0.0f;
        m_walkingRising = true;
    }
    const float p = m_walkingTimer / 10.0f;
    m_walkingEvaluate = p;
    EaseLocalPosition(_positionBobbing, {At(s.BobbingCurveX, p), At(s.BobbingCurveY, p), At(s.BobbingCurveZ, p)},
                      Fraction(s.PositionCurveLerpSpeed, dt));
    const float k = s.RotationMultiplier;
    EaseLocalRotation(_positionBobbing, {At(s.RotationCurveX, p) * k, At(s.RotationCurveZ, p) * k, At(s.RotationCurveY, p) * k},
                      std::clamp(s.RotationCurveLerpSpeed, 0.0f, 1.0f));
}

// Eases the pivots to their idle offsets, then runs position and rotation on separate timers, so
// the two loops can have different lengths and drift against each other.
void WeaponViewManager::IdleBobbing(const WeaponViewSettings& s, float dt) {
    EaseLocalRotation(_positionBobbingPivot, s.IdlePositionBobbingPivotRotationOffset,
                      Fraction(s.IdlePositionBobbingPivotRotationOffsetLerpSpeed, dt));
    EaseLocalPosition(_rotationBobbingPivot, s.IdleRotationBobbingPivotPositionOffset,
                      Fraction(s.IdleRotationBobbingPivotPositionOffsetLerpSpeed, dt));
    // Unclamped: each timer turns at the first step past an end.
    const auto run = [dt](float& timer, bool& falling, float perSecond) {
        // The falling flags start true with the timers at 0, so the first step goes just below
        // zero: at 0.5 per second and a step of 0.02 the timer becomes -0.01, the flag flips, and
        // -0.001 is returned.
        timer += (falling ? -perSecond : perSecond) * dt;
        if (falling && timer <= 0.0f)
            falling = false;
        else if (!falling && timer >= 10.0f)
            falling = true;
        return timer / 10.0f;
    };
    const float q = run(m_idlePositionTimer, m_idlePositionFalling, s.IdlePositionLoopCountPerSecond);
    EaseLocalPosition(_positionBobbing, {At(s.IdleBobbingCurveX, q), At(s.IdleBobbingCurveY, q), At(s.IdleBobbingCurveZ, q)},
                      Fraction(s.IdlePositionLerpSpeed, dt));
    const float r = run(m_idleRotationTimer, m_idleRotationFalling, s.IdleRotationLoopCountPerSecond);
    EaseLocalRotation(_rotationBobbing,
                      glm::vec3(At(s.IdleRotationCurveX, r), At(s.IdleRotationCurveY, r), At(s.IdleRotationCurveZ, r)) *
                          s.IdleRotationMultiplier,
                      Fraction(s.IdleRotationLerpSpeed, dt));
}

// Pushes the weapon against the motion. Sideways and forward parts use local velocity, the
// vertical part world velocity. For a local x speed of 4, a multiplier of 0.01 and a limit of
// 0.03, 0.04 is cut to 0.03 and the target is -0.03.
void WeaponViewManager::WeaponPositionBobbing(const WeaponViewSettings& s, bool moving, float dt) {
    const glm::vec3& v = m_localVelocity;
    const glm::vec3& w = m_worldVelocity;
    glm::vec3 offset{ClampSym(v.x * s.MovementBobbingMultiplierVelocity.x, s.MovementBobbingMultiplierLimit.x),
                     ClampSym(w.y * s.FallingPositionMultiplierYWithVelocity, s.FallingPositionYLimit),
                     ClampSym(v.z * s.MovementBobbingMultiplierVelocity.z, s.MovementBobbingMultiplierLimit.z)};
    // The settings' components go by velocity axis, not by rotation axis: vertical speed turns the
    // weapon about x, sideways speed about y and forward speed about z.
    glm::vec3 lean{ClampSym(w.y * s.FallingRotationMultiplierWithVelocity.y, s.FallingRotationLimit.y),
                   ClampSym(v.x * s.FallingRotationMultiplierWithVelocity.x, s.FallingRotationLimit.x),
                   ClampSym(v.z * s.FallingRotationMultiplierWithVelocity.z, s.FallingRotationLimit.z)};
    // The idle pass does not refresh the velocities, so old values could remain here; zero targets
    // bring the pivot back to its neutral pose instead.
    if (!moving) offset = lean = glm::vec3(0.0f);
    if (engine::Transform* t = _positionBobbingVelocity.Get()) {
        const glm::vec3 p = t->LocalPosition();
        const float side = Fraction(s.MovementBobbingLerpSpeed, dt);
        // Each axis closes part of its own gap; y has a separate speed, so falling can react
        // faster or slower than walking.
        t->SetLocalPosition({p.x + (-offset.x - p.x) * side, p.y + (-offset.y - p.y) * Fraction(s.FallingPositionLerpSpeed, dt),
                             p.z + (-offset.z - p.z) * side});
    }
    EaseLocalRotation(_positionBobbingVelocity, -lean, Fraction(s.FallingRotationLerpSpeed, dt));
}

// Adds each step's look input to m_sway, lets that decay toward zero, and eases the transform
// after it, so the weapon trails the view and then settles.
void WeaponViewManager::SwaySystem(const WeaponViewSettings& s, float dt) {
    const glm::vec2 look = GameSettings::lookDirection();
    const float k = GameSettings::mouseSensitivity() * s.SwayMultiplier;
    const float L = s.SwayMaxLimit;
    // The limit applies to one step's input, not to the total, and must not be negative, as
    // std::clamp needs ordered bounds. With a limit of 2 and a reset fraction of 0.1, steady
    // turning levels off at 18 degrees, where (18 + 2) x 0.9 = 18.
    const float yaw = std::clamp(look.x * k, -L, L);
    m_sway.y -= yaw;
    m_sway.x += std::clamp(look.y * k, -L, L);
    m_sway.z += yaw * s.SwayMultiplierZ;
    m_sway = glm::mix(m_sway, glm::vec3(0.0f), Fraction(s.SwayResetSpeed, dt));
    if (engine::Transform* pivot = _swayPivot.Get()) pivot->SetLocalPosition(s.SwayPivot);
    EaseLocalRotation(_swayTransform, m_sway, Fraction(s.SwayLerpSpeed, dt));
}
