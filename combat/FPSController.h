#pragma once
// Moves the local player's character: smoothed joystick walking, crouching with a camera height
// change, jumping, falling with fall damage, ladders and water, and the bomb-site and bomb
// contacts that show the plant and defuse buttons. Drives the crosshair's size and colour every
// living frame. Enabled only on the local avatar; on remote avatars movementState is written from
// the network and read by the other components.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class EventPlayerKilled;
class EventStartWeaponSwitch;
class ObjectProfile;
class PlayerNetwork;

namespace engine {
class Transform;
}
namespace physics {
class CharacterController;
class Collider;
}

class FPSController : public engine::Script {
public:
    static constexpr float WALK_SPEED = 6.5f;
    static constexpr float kStandingGravity = 20.0f;
    static constexpr float kStandingJumpSpeed = 8.0f;
    static constexpr float kWaterGravity = 4.5f;
    static constexpr float kWaterJumpSpeed = 5.0f;
    // Stand-up hits nearer than this to the feet block only when they are not the own hit boxes.
    static constexpr float kOwnBodyReach = 2.3f;

    engine::Ref<engine::Transform> firstPersonView;
    engine::Ref<engine::Transform> PlayerMainCameraTransform;
    float walkSpeed = 9.0f;
    float runSpeed = 11.0f;
    float jumpSpeed = kStandingJumpSpeed;
    float crouchSpeed = 3.5f;
    float ladderSpeed = 6.5f;
    float gravity = kStandingGravity;
    float fallingDamageThreshold = 10.0f;
    uint8_t movementState = 0;
    bool isMoving = false;
    bool isGrounded = false;
    bool isCrouching = false;
    float speed = 0.0f;
    engine::Ref<PlayerNetwork> pn;
    glm::vec3 firstPersonViewRotation{0.0f};
    float antiBumpFactor = 0.75f;
    glm::vec3 moveDirection{0.0f};
    float fallStartLevel = 0.0f;
    bool falling = false;
    float rayDistance = 0.0f;
    bool limitDiagonalSpeed = true;
    float inputX = 0.0f;
    float inputY = 0.0f;
    float inputXSet = 0.0f;
    float inputYSet = 0.0f;
    float inputModifyFactor = 0.0f;
    glm::vec3 defaultCamPos{0.0f};
    float defaultControllerHeight = 0.0f;
    float camHeight = 0.0f;
    engine::Ref<engine::Transform> currentLadder;
    glm::vec3 climbingDirection{0.0f, 1.0f, 0.0f};
    float climbDownThreshold = -0.4f;

    float VelocityMagnitudeClamped() const { return m_velocityMagnitudeClamped; }
    float WeaponSpeedModifier() const { return _weaponSpeedModifier; }
    bool PlantButtonVisible() const { return _plantButtonVisible; }
    bool DefuseButtonVisible() const { return _defuseButtonVisible; }
    physics::CharacterController* Controller() const;

    void AssignLadder(engine::Transform* ladder);
    void RemoveLadder(engine::Transform* ladder);
    bool CanGetUp() const;
    ObjectProfile* CenterOfScreenProfile() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerEnter(physics::Collider* other) override;
    void OnTriggerExit(physics::Collider* other) override;

private:
    void OnPlayerKilled(EventPlayerKilled& eventData);
    void OnStartWeaponSwitch(EventStartWeaponSwitch& eventData);
    void MoveStep(float dt);
    void FallingDamageAlert(float fallDistance);
    void StandUp();
    void RestartCrouchRoutine();
    engine::Routine MoveCameraCrouch();
    void UpdateCrossHair();
    bool IsLocalAvatar() const;
    static engine::Transform* LadderOf(physics::Collider* other);

    engine::Ref<physics::CharacterController> controller;
    engine::Transform* myTransform = nullptr;
    bool _defuseButtonVisible = false;
    bool _plantButtonVisible = false;
    float _weaponSpeedModifier = 0.0f;
    float m_velocityMagnitudeClamped = 0.0f;
    engine::RoutineHandle m_crouchRoutine;
};
