/*
 * Holds the state that the calls and the per-frame passes share: stance, pose, hand targets, the
 * smoothed blends and the dead and reloading flags. Callers push changes through the public
 * methods and read results through the getters, IsMoving and the pivots. Setup comes before play,
 * since messages are matched by PlayerId; PlayerKillAnimation and Respawn then alternate over the
 * character's life.
 */
#pragma once
// Animates the full-body character model others see: movement blends, pitch, weapon pose and
// actions, hands on the weapon, footsteps, the animated fall or ragdoll at death, and the
// spawn-protection look. It decides nothing; the network body, the shooter's replay and the bots
// call it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/ThirdPersonIKHolder.h"
#include "core/GameEnums.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/media/Animator.h"
#include "platform/media/AnimatorIKReceiver.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshEffect.h"
#include "platform/media/SkinnedMeshRenderer.h"

class CharacterStepSoundSettings;
class EventIlvulnerability;
class ObjectProfile;

class SoldierAnimator : public engine::Script, public media::AnimatorIKReceiver {
public:
    // Layer of the hit parts from death until Respawn moves them back to layer 0.
    static constexpr int32_t kDeadLayer = 15;
    // Scales the movement before both the limiter test and the blend, so changing it also shifts
    // the jump threshold.
    static constexpr float kBlendScale = 2.2f;

    SoldierAnimator();

    void Setup(engine::Transform* aimCamera, int32_t playerId);
    void ChangePlayerState(PlayerMovementState state);
    PlayerMovementState GetPlayerState() const { return m_state; }
    // Lasts only with _manualYaw set or without an aim camera; otherwise the next living Update
    // overwrites it from the camera.
    void ChangePitch(float pitch) { m_pitch = pitch; }
    void ChangeWeapon(SlotTypes pose, const ThirdPersonIKHolder& targets);
    void StartAttackTrigger();
    void StopAttackTrigger() {}
    void ReloadTrigger(bool shotgun, bool shotgunEnd);
    void PlayerKillAnimation(bool headShot);
    void Respawn();
    void ChangeSkinnedMeshActivation(bool active);
    void ChangeActivityOfCurrentWeapon(bool active);

    float CharacterLocalYPivot() const;
    glm::vec3 CharacterPivot() const;
    const std::vector<engine::Ref<media::SkinnedMeshRenderer>>& SkinnedMeshRenderers();
    // The parts that switch layer and take the death force; null entries are skipped.
    std::vector<engine::Ref<ObjectProfile>> ObjectProfileList;

    int32_t PlayerId = 0;
    // Keeps its last value on frames that Update skips: while dead, for a bot, or after a jump.
    bool IsMoving = false;
    bool IsDead() const { return m_dead; }
    bool IsReloading() const { return m_reloading; }
    float Forward() const { return m_forward; }
    float Strafe() const { return m_strafe; }
    media::MeshEffect* IlvulEffect() const { return m_effect.Get(); }

    // Set on the template.
    float _movementLimiter = 5.0f;
    bool _automaticMovementAnimations = true;
    // When false, a weapon change only sets the pose parameter and does not play the rifle or
    // pistol state.
    bool _changeAnimation = false;
    // Stops Update, so blends, pitch and footsteps are not driven from here; the IK pass still
    // runs.
    bool _isBot = false;
    bool _manualYaw = false;
    engine::Ref<media::Animator> _animator;
    engine::Ref<engine::Transform> _lowestSpine;
    engine::Ref<media::AudioSource> _footstepSource;
    std::shared_ptr<CharacterStepSoundSettings> _stepSoundSettings;
    std::vector<engine::Ref<engine::Transform>> _feet;
    // Both marks are needed for step sounds; the upper one should sit above the floor mark.
    engine::Ref<engine::Transform> _floorMark;
    engine::Ref<engine::Transform> _upperMark;

    void Update() override;
    void OnAnimatorIK(int32_t layerIndex) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnIlvulnerability(EventIlvulnerability& message);
    void ChangeRigidbodiesKinematic(bool kinematic, bool defaultLayer, bool addForce);
    void FootStepSystem();
    void PlayStepSound();
    bool Active() const;
    engine::Routine ReloadEnd(bool shotgun);
    engine::Routine RevealMeshes();

    // Animator ids, hashed once.
    int32_t m_horizontal, m_vertical, m_verAimAngle, m_isDead, m_deadType, m_shooting, m_pistol, m_rifle, m_type,
        m_reloadingState, m_shotgunReloading, m_shotgunEndReloading, m_isInAir, m_crouching, m_bombDiffuse, m_bombPlant;
    int32_t m_actionsLayer = -1;
    int32_t m_fullBodyLayer = -1;

    ThirdPersonIKHolder m_targets;
    // One flag per foot, by index: set when its step has sounded, cleared once it rises above the
    // upper mark.
    std::vector<bool> m_footPlayed;
    std::vector<engine::Ref<media::SkinnedMeshRenderer>> m_skinned;
    bool m_skinnedCollected = false;
    std::vector<std::string> m_savedMaterials;
    engine::Ref<media::MeshEffect> m_effect;
    // Empty until the first ChangeWeapon, so the first pose is applied whatever it is.
    std::optional<SlotTypes> m_pose;
    PlayerMovementState m_state = PlayerMovementState::Standing;
    engine::Ref<engine::Transform> m_aimCamera;
    glm::vec3 m_lastPosition{0.0f};
    float m_forward = 0.0f;
    float m_strafe = 0.0f;
    float m_pitch = 0.0f;
    bool m_dead = false;
    // Frees the left hand from the weapon while set.
    bool m_reloading = false;
    engine::RoutineHandle m_reloadRoutine;
};
