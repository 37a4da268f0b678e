/*
 * Turns motion, stance and one-shot calls into animator parameters and state plays for one
 * character. Setup ties it to a player id and an aim camera; after that Update derives the walk
 * blend from how far the transform moved since the last frame, so no caller feeds it a speed.
 * Stance, hand targets and the reload flag are stored by their own calls and read later by the
 * step sounds and the IK pass. Death sets m_dead, which stops both per-frame passes, and hands the
 * body to an animation or to its rigidbodies; Respawn takes it back.
 */
#include "combat/SoldierAnimator.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "combat/CharacterStepSoundSettings.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerNetworkSettings.h"
#include "core/EventManager.h"
#include "core/events/EventIlvulnerability.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "services/QualityManager.h"

using media::Animator;

SoldierAnimator::SoldierAnimator()
    : m_horizontal(Animator::StringToHash("Horizontal")),
      m_vertical(Animator::StringToHash("Vertical")),
      m_verAimAngle(Animator::StringToHash("VerAimAngle")),
      m_isDead(Animator::StringToHash("IsDead")),
      m_deadType(Animator::StringToHash("DeadType")),
      m_shooting(Animator::StringToHash("Shooting")),
      m_pistol(Animator::StringToHash("Pistol")),
      m_rifle(Animator::StringToHash("Rifle")),
      m_type(Animator::StringToHash("Type")),
      m_reloadingState(Animator::StringToHash("Reloading")),
      m_shotgunReloading(Animator::StringToHash("ShotgunReloading")),
      m_shotgunEndReloading(Animator::StringToHash("ShotgunEndReloading")),
      m_isInAir(Animator::StringToHash("IsInAir")),
      m_crouching(Animator::StringToHash("Crouching")),
      m_bombDiffuse(Animator::StringToHash("BombDiffuse")),
      m_bombPlant(Animator::StringToHash("BombPlant")) {}

// The materials have to be saved before the protection look first touches the renderer, because
// OnIlvulnerability puts them back when the look ends. Taking m_lastPosition here keeps the first
// Update from measuring a move from the world origin.
void SoldierAnimator::Awake() {
    m_footPlayed.assign(_feet.size(), false);
    if (!_animator) _animator = GetComponent<Animator>();
    if (const auto& skinned = SkinnedMeshRenderers(); !skinned.empty() && skinned.front())
        m_savedMaterials = skinned.front()->SharedMaterials();
    // The look exists only on a character made in a match.
    if (const InGameController* match = InGameController::TryInstance()) {
        const GameModeBase* mode = match->CurrentGameMode();
        m_effect = PlayerNetworkSettings::InstantiateIlvulEffect(mode ? mode->PlayerNetworkSettings().get() : nullptr,
                                                                 GetWorld(), GetTransform(), false);
    }
    if (Animator* animator = _animator.Get()) {
        m_actionsLayer = animator->GetLayerIndex("Actions");
        m_fullBodyLayer = animator->GetLayerIndex("Full Body");
    }
    m_lastPosition = GetTransform()->Position();
}

bool SoldierAnimator::Active() const { return GetGameObject()->ActiveInHierarchy(); }

void SoldierAnimator::OnEnable() {
    EventManager::RegisterHandler<EventIlvulnerability, &SoldierAnimator::OnIlvulnerability>(this);
}

void SoldierAnimator::OnDisable() {
    EventManager::UnregisterHandler<EventIlvulnerability>(this, &SoldierAnimator::OnIlvulnerability);
}

// Collected on first use, inactive children included, and kept from then on, so renderers attached
// later are not seen. The flag, not an empty list, marks the search as done; a model without
// renderers is therefore searched once only.
const std::vector<engine::Ref<media::SkinnedMeshRenderer>>& SoldierAnimator::SkinnedMeshRenderers() {
    if (!m_skinnedCollected) {
        for (auto* renderer : GetGameObject()->GetComponentsInChildren<media::SkinnedMeshRenderer>(true))
            m_skinned.emplace_back(renderer);
        m_skinnedCollected = true;
    }
    return m_skinned;
}

// The stance goes through ChangePlayerState, so an inactive object keeps its previous one. The
// quaternion is written w first, which makes (1, 0, 0, 0) the identity: the model faces the way
// its parent does.
void SoldierAnimator::Setup(engine::Transform* aimCamera, int32_t playerId) {
    m_aimCamera = aimCamera;
    m_dead = false;
    ChangePlayerState(PlayerMovementState::Standing);
    GetTransform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    PlayerId = playerId;
}

// A request made while the object is inactive is dropped whole, so m_state changes only together
// with the animator flags. Standing has no flag of its own: it is both flags false.
void SoldierAnimator::ChangePlayerState(PlayerMovementState state) {
    if (!Active() || state == m_state) return;
    m_state = state;
    if (Animator* animator = _animator.Get()) {
        animator->SetBool(m_crouching, state == PlayerMovementState::Crouch);
        animator->SetBool(m_isInAir, state == PlayerMovementState::InAir);
    }
}

void SoldierAnimator::ChangeWeapon(SlotTypes pose, const ThirdPersonIKHolder& targets) {
    // Stored before the pose check because two weapons of the same slot share a pose but can have
    // different grip points; the hands must follow the new ones even when nothing else changes.
    m_targets = targets;
    if (m_pose == pose) return;
    m_pose = pose;
    Animator* animator = _animator.Get();
    if (!Active() || !animator) return;
    switch (pose) {
        case SlotTypes::Primary:
            animator->SetFloat(m_type, 0.25f);
            if (_changeAnimation) animator->Play(m_rifle, m_actionsLayer);
            break;
        case SlotTypes::Secondary:
            animator->SetFloat(m_type, 0.0f);
            if (_changeAnimation) animator->Play(m_pistol, m_actionsLayer);
            break;
        case SlotTypes::Melee: animator->SetFloat(m_type, 0.5f); break;
        default: break;  // the bomb keeps the previous pose on screen
    }
}

void SoldierAnimator::StartAttackTrigger() {
    if (Animator* animator = _animator.Get(); animator && Active()) animator->Play(m_shooting, m_actionsLayer);
}

// Each call restarts the timer, so shells loaded less than 2 seconds apart keep m_reloading set
// without a gap. Without stopping the earlier routine, its end would clear the flag in the middle
// of the newer reload.
void SoldierAnimator::ReloadTrigger(bool shotgun, bool shotgunEnd) {
    Animator* animator = _animator.Get();
    if (!Active() || !animator) return;
    m_reloading = true;
    animator->Play(shotgun ? (shotgunEnd ? m_shotgunEndReloading : m_shotgunReloading) : m_reloadingState, m_actionsLayer);
    if (m_reloadRoutine.Running()) StopRoutine(m_reloadRoutine);
    m_reloadRoutine = StartRoutine(ReloadEnd(shotgun));
}

// Holds m_reloading for 2 seconds, or for 3.2 with a shotgun, whose closing animation adds 1.2.
// The times are fixed here and do not follow the weapon's own reload time.
engine::Routine SoldierAnimator::ReloadEnd(bool shotgun) {
    co_await engine::WaitForSeconds(2.0f);
    if (shotgun) {
        if (Animator* animator = _animator.Get()) animator->Play(m_shotgunEndReloading, m_actionsLayer);
        co_await engine::WaitForSeconds(1.2f);
    }
    m_reloading = false;
}

void SoldierAnimator::PlayerKillAnimation(bool headShot) {
    // Has to be set before ChangeRigidbodiesKinematic, which applies the death force only to a
    // dead character.
    m_dead = true;
    const QualityManager* quality = QualityManager::TryInstance();
    // Without a quality manager or a chosen level this falls back to Medium, which means the
    // ragdoll below.
    const Qualities level = quality && quality->CurrentQuality() ? *quality->CurrentQuality() : Qualities::Medium;
    Animator* animator = _animator.Get();
    if (level == Qualities::VeryLow || level == Qualities::Low) {
        if (animator) animator->SetEnabled(true);
        // The animator keeps driving the bones here, so the bodies stay kinematic and the
        // colliders become triggers; only the layer changes, to kDeadLayer.
        ChangeRigidbodiesKinematic(true, false, false);
        if (animator) {
            animator->SetBool(m_isDead, true);
            // Crouching wins over a head shot: a crouched player killed by one gets 2, a player in
            // another stance 1, and 0 without a head shot.
            const float type = m_state == PlayerMovementState::Crouch ? 2.0f : headShot ? 1.0f : 0.0f;
            animator->SetFloat(m_deadType, type);
        }
        return;
    }
    if (animator) {
        // The animator must let go of the bones, or it would keep posing them against the physics.
        animator->SetEnabled(false);
        animator->UpdateAnimator(0.0f);
    }
    ChangeRigidbodiesKinematic(false, false, true);
}

// Bodies go back to kinematic before the animator is enabled, so the two never drive the bones
// together. The blends and m_lastPosition are reset so that the move from the place of death is
// not read as walking. The meshes stay hidden until the end of the frame, when RevealMeshes shows
// them.
void SoldierAnimator::Respawn() {
    ChangeRigidbodiesKinematic(true, true, false);
    if (Animator* animator = _animator.Get()) {
        animator->SetEnabled(true);
        animator->UpdateAnimator(0.0f);
    }
    m_lastPosition = GetTransform()->Position();
    m_forward = 0.0f;
    m_strafe = 0.0f;
    m_dead = false;
    if (Animator* animator = _animator.Get()) animator->SetBool(m_isDead, false);
    ChangeSkinnedMeshActivation(false);
    StartRoutine(RevealMeshes());
}

engine::Routine SoldierAnimator::RevealMeshes() {
    co_await engine::WaitForEndOfFrame();
    ChangeSkinnedMeshActivation(true);
}

void SoldierAnimator::ChangeSkinnedMeshActivation(bool active) {
    for (const auto& renderer : SkinnedMeshRenderers())
        if (renderer) renderer->SetEnabled(active);
}

// Switches the object that carries the right-hand target, which stands for the weapon here;
// without such a target nothing happens.
void SoldierAnimator::ChangeActivityOfCurrentWeapon(bool active) {
    if (engine::Transform* target = m_targets.RightHandTarget.Get()) target->GetGameObject()->SetActive(active);
}

// A height in world space: that of the lowest spine bone, which follows a crouch or a fall, or the
// root's when no bone is set.
float SoldierAnimator::CharacterLocalYPivot() const {
    return _lowestSpine ? _lowestSpine->Position().y : GetTransform()->Position().y;
}

glm::vec3 SoldierAnimator::CharacterPivot() const {
    const glm::vec3 p = GetTransform()->Position();
    return {p.x, CharacterLocalYPivot(), p.z};
}

// Switches the body between animated (kinematic, trigger colliders) and ragdoll (dynamic, solid
// colliders). The layer is set for every live profile, even one without a body. On the way it
// picks the profile hit last, which the force step needs.
void SoldierAnimator::ChangeRigidbodiesKinematic(bool kinematic, bool defaultLayer, bool addForce) {
    // Offscreen updating is turned on only for renderers visible at the moment of the fall, but
    // turned off for all of them, so none keeps it after a respawn.
    for (const auto& renderer : SkinnedMeshRenderers())
        if (renderer && (kinematic || renderer->IsVisible())) renderer->SetUpdateWhenOffscreen(!kinematic);
    ObjectProfile* last = nullptr;
    for (const auto& ref : ObjectProfileList) {
        ObjectProfile* profile = ref.Get();
        if (!profile) continue;
        profile->GetGameObject()->SetLayer(defaultLayer ? 0 : kDeadLayer);
        BodyProfile* body = profile->GetBodyProfile();
        if (!body) continue;
        for (const auto& collider : body->Colliders())
            if (collider) collider->SetIsTrigger(kinematic);
        body->ChangeRigidbodyKinematic(kinematic);
        // The latest TimeToAddedForce wins; on a tie the earlier profile in the list stays. last
        // is set only past the null check on its body, so reading its body again is valid.
        if (!last || body->TimeToAddedForce > last->GetBodyProfile()->TimeToAddedForce) last = profile;
    }
    if (!m_dead || !addForce || !last) return;
    // The part hit last takes the whole force and every other one a fifth, so the body is thrown
    // as a whole yet led by the hit: a force of 100 gives 100 there and 20 elsewhere.
    const glm::vec3 force = last->GetBodyProfile()->TargetForce;
    for (const auto& ref : ObjectProfileList) {
        ObjectProfile* profile = ref.Get();
        if (BodyProfile* body = profile ? profile->GetBodyProfile() : nullptr)
            body->ApplyForce(profile == last ? force : force / 5.0f);
    }
}

void SoldierAnimator::Update() {
    if (m_dead || _isBot) return;
    engine::Transform* transform = GetTransform();
    const glm::vec3 position = transform->Position();
    // Movement per frame, not per second, in the character's own axes. A step of 0.1 forward gives
    // local.z 0.5 and a blend target of 1.1; with the default limiter of 5, a step above about
    // 0.45 on either axis counts as a jump.
    const glm::vec3 local = transform->InverseTransformDirection(position - m_lastPosition) * 5.0f;
    if (std::abs(local.x * kBlendScale) > _movementLimiter || std::abs(local.z * kBlendScale) > _movementLimiter) {
        m_lastPosition = position;  // a teleport or a snap: no blend this frame
        return;
    }
    // At 60 frames a second this closes about 8% of the gap per frame. From 0.2 seconds on it is
    // 1; without the clamp a longer frame would overshoot the target.
    const float t = std::clamp(engine::Time::deltaTime() * 5.0f, 0.0f, 1.0f);
    m_forward += (local.z * kBlendScale - m_forward) * t;
    m_strafe += (local.x * kBlendScale - m_strafe) * t;
    if (!_manualYaw && m_aimCamera) {
        const glm::quat q = m_aimCamera->LocalRotation();
        // q and -q are the same rotation, so the sign of w decides the sign of x. A 30 degree turn
        // about x, stored as x 0.259, w 0.966 or with both negated, gives -0.259 either way. The
        // value is the half-angle sine, not degrees.
        m_pitch = q.w > 0.0f ? -q.x : q.x;
    }
    if (Animator* animator = _animator.Get()) {
        animator->SetFloat(m_vertical, m_forward);
        animator->SetFloat(m_horizontal, m_strafe);
        animator->SetBool(m_isDead, m_dead);
        animator->SetFloat(m_verAimAngle, m_pitch);
    }
    // Equals a move of more than 0.03 units in the frame, vertical movement included.
    IsMoving = glm::length(local) > 0.15f;
    m_lastPosition = position;
    FootStepSystem();
}

// Two heights keep a foot from sounding twice in one step. With the floor mark at 0.05 and the
// upper one at 0.15, a foot at 0.04 sounds, a wobble up to 0.10 stays silent, and only rising
// above 0.15 arms it again.
void SoldierAnimator::FootStepSystem() {
    const engine::Transform* floor = _floorMark.Get();
    const engine::Transform* upper = _upperMark.Get();
    if (!floor || !upper) return;
    // _feet is public and may grow after Awake; added feet start as not played.
    m_footPlayed.resize(_feet.size(), false);
    for (size_t i = 0; i < _feet.size(); ++i) {
        const engine::Transform* foot = _feet[i].Get();
        if (!foot) continue;
        const float y = foot->Position().y;
        if (!m_footPlayed[i] && y <= floor->Position().y) {
            PlayStepSound();
            m_footPlayed[i] = true;
        } else if (y > upper->Position().y) {
            m_footPlayed[i] = false;
        }
    }
}

void SoldierAnimator::PlayStepSound() {
    media::AudioSource* source = _footstepSource.Get();
    if (!source || !_stepSoundSettings) return;
    source->SetPitch(_stepSoundSettings->GetRandomPitch());
    source->PlayOneShot(_stepSoundSettings->GetRandomSound(m_state));
}

void SoldierAnimator::OnAnimatorIK(int32_t /*layerIndex*/) {
    Animator* animator = _animator.Get();
    if (!animator || m_dead || !Active()) return;
    const engine::Transform* right = m_targets.RightHandTarget.Get();
    const engine::Transform* left = m_targets.LeftHandTarget.Get();
    // With no target at all the weights are left as they were; with only one, the other hand gets
    // weight 0 and follows the animation.
    if (!right && !left) return;
    const auto place = [animator](media::AvatarIKGoal goal, const engine::Transform* target) {
        const float weight = target ? 1.0f : 0.0f;
        animator->SetIKPositionWeight(goal, weight);
        animator->SetIKRotationWeight(goal, weight);
        if (!target) return;
        animator->SetIKPosition(goal, target->Position());
        animator->SetIKRotation(goal, target->Rotation());
    };
    place(media::AvatarIKGoal::RightHand, right);
    // The left hand is released during a reload so that the reload animation can move it.
    place(media::AvatarIKGoal::LeftHand, m_reloading ? nullptr : left);
}

void SoldierAnimator::OnIlvulnerability(EventIlvulnerability& message) {
    // The event reaches every registered animator, so each one picks out its own player.
    if (message.PlayerId() != PlayerId) return;
    media::MeshEffect* effect = m_effect.Get();
    if (!effect) return;
    effect->GetGameObject()->SetActive(message.IsOn());
    const auto& skinned = SkinnedMeshRenderers();
    media::SkinnedMeshRenderer* first = skinned.empty() ? nullptr : skinned.front().Get();
    if (!first) return;
    if (message.IsOn())
        effect->Retarget(first);
    else
        first->SetSharedMaterials(m_savedMaterials);
}
