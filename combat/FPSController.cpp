/*
 * Turns joystick input, ladder contacts and gravity into one velocity per frame and hands it to
 * the character controller. Update takes one of four paths, dead, ladder, grounded or airborne,
 * and each leaves its result in moveDirection for MoveStep, whose ground test then steers the
 * choice of the next frame. Crouch and jump arrive as flags in GameSettings that the grounded path
 * uses up. Trigger contacts and events change state that Update reads, such as the ladder, gravity
 * and the weapon's speed factor, or switch the plant and defuse buttons.
 */
#include "combat/FPSController.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "backend/PlayerWeaponData.h"
#include "combat/AimAssistTarget.h"
#include "combat/LadderScript.h"
#include "combat/LocalInventoryManager.h"
#include "combat/ObjectProfile.h"
#include "core/GameEnums.h"
#include "combat/RaycastManager.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "hud/CrossHair.h"
#include "hud/DefuseUI.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace {

// The bare factors in this file are the tuned movement feel: keep them as authored.
float Factor(float k, float dt) { return std::clamp(k * dt, 0.0f, 1.0f); }
// With a weight from Factor this cannot overshoot: a rate of 19 covers about 32% of the gap in
// 1/60 s, and the whole gap in any frame over 1/19 s.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

RoomUI* MatchScreen() { return RoomController::Instance()->ru.Get(); }

void ShowButton(int32_t button, bool show) {
    if (RoomUI* ui = MatchScreen()) ui->ActivateButtons(button, show, false);
}

}  // namespace

physics::CharacterController* FPSController::Controller() const { return controller.Get(); }

void FPSController::Awake() {
    myTransform = GetTransform();
    if (!pn) pn = GetGameObject()->GetComponent<PlayerNetwork>();
    physics::CharacterController* cc = GetGameObject()->GetComponent<physics::CharacterController>();
    if (cc == nullptr) cc = GetGameObject()->AddComponent<physics::CharacterController>();
    controller = cc;
    // The engine's capsule is a trigger; characters must not walk through each other.
    if (auto* capsule = GetGameObject()->GetComponent<physics::CapsuleCollider>()) capsule->SetIsTrigger(false);
    speed = walkSpeed;
    if (engine::Transform* view = firstPersonView.Get()) defaultCamPos = view->LocalPosition();
    // Taken before any crouch, because crouching and standing up both derive their heights from
    // these values.
    defaultControllerHeight = cc->Height();
    rayDistance = cc->Height();
    isMoving = false;
    firstPersonViewRotation = glm::vec3(0.0f);
}

void FPSController::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &FPSController::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventStartWeaponSwitch, &FPSController::OnStartWeaponSwitch>(this);
}

void FPSController::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &FPSController::OnPlayerKilled);
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &FPSController::OnStartWeaponSwitch);
}

void FPSController::OnDestroy() {
    // The flag outlives this avatar, so a waiting request would toggle the crouch of the next one.
    if (IsLocalAvatar()) GameSettings::mobileCrouch() = false;
}

bool FPSController::IsLocalAvatar() const {
    const PlayerNetwork* network = pn.Get();
    return network != nullptr && network->IsMine();
}

ObjectProfile* FPSController::CenterOfScreenProfile() const {
    return RaycastManager::Instance()->CenterOfScreenProfile();
}

void FPSController::AssignLadder(engine::Transform* ladder) {
    if (ladder == nullptr) return;
    currentLadder = ladder;
    climbingDirection = ladder->Up();
}

// Compares first, so leaving one ladder volume after entering the next does not drop the new
// ladder.
void FPSController::RemoveLadder(engine::Transform* ladder) {
    if (currentLadder.Get() == ladder) currentLadder.Reset();
}

void FPSController::Update() {
    const float dt = engine::Time::deltaTime();
    physics::CharacterController* cc = controller.Get();
    if (cc == nullptr) return;
    const PlayerNetwork* network = pn.Get();
    // A dead character takes no input but still slides to a stop or falls. The return leaves
    // crouch and jump requests unread.
    if (network != nullptr && network->PlayerKilled()) {
        if (isGrounded) {
            moveDirection = Lerp(moveDirection, glm::vec3(0.0f), Factor(1.5f, dt));
        } else {
            moveDirection.y -= gravity * dt;
        }
        MoveStep(dt);
        return;
    }

    // walkSpeed doubles as the crouch marker: the grounded path copies crouchSpeed into it, so the
    // exact comparison holds.
    if (walkSpeed != crouchSpeed) walkSpeed = WALK_SPEED;
    const glm::vec2 input = GameSettings::moveDirection();
    inputXSet = input.x;
    inputYSet = input.y;
    movementState = (std::abs(inputXSet) < 0.5f && std::abs(inputYSet) < 0.5f && walkSpeed > runSpeed)
                        ? static_cast<uint8_t>(PlayerMovementState::Standing)
                        : 0;
    // Tuned feel, kept as authored: the speed boost, input smoothing and diagonal cut below.
    speed = walkSpeed * _weaponSpeedModifier * 1.3f;
    inputY = Lerp(inputY, inputYSet, Factor(19.0f, dt));
    inputX = Lerp(inputX, inputXSet, Factor(19.0f, dt));
    // Full input on both axes has length 1.41, and 0.75 brings it down to about 1.06.
    const float diagonal = (inputXSet != 0.0f && inputYSet != 0.0f && limitDiagonalSpeed) ? 0.75f : 1.0f;
    inputModifyFactor = Lerp(inputModifyFactor, diagonal, Factor(19.0f, dt));
    firstPersonViewRotation = Lerp(firstPersonViewRotation, glm::vec3(0.0f), Factor(5.0f, dt));
    if (engine::Transform* view = firstPersonView.Get()) view->SetLocalEulerAngles(firstPersonViewRotation);

    if (engine::Transform* ladder = currentLadder.Get()) {
        // Renewed on every ladder frame, so a later fall is measured from the height where the
        // ladder was left.
        falling = true;
        fallStartLevel = myTransform->Position().y;
        // Only the height part of v is used. Looking down by about 24 degrees or more (forward y
        // of -0.4) flips it, so pushing forward climbs down.
        glm::vec3 v = climbingDirection * inputY * ladderSpeed * inputModifyFactor;
        const engine::Transform* camera = PlayerMainCameraTransform.Get();
        if (camera != nullptr && camera->Forward().y <= climbDownThreshold) v = -v;
        moveDirection = ladder->Rotation() * glm::vec3(inputModifyFactor * inputX * ladderSpeed / 1.75f, v.y,
                                                       inputModifyFactor * inputY * ladderSpeed / 1.75f);
        // Lets go of the ladder when the body faces away from it, within 60 degrees of the line
        // from ladder to player. The length test avoids a division by zero, and the clamp keeps a
        // rounded cosine inside the range of acos.
        const glm::vec3 away = myTransform->Position() - ladder->Position();
        const float awayLength = glm::length(away);
        if (awayLength > 1e-6f) {
            const float cosine = glm::dot(away / awayLength, myTransform->Forward());
            if (glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f))) < 60.0f) RemoveLadder(ladder);
        }
        movementState = static_cast<uint8_t>(PlayerMovementState::OnLadder);
    } else if (isGrounded) {
        if (falling) {
            falling = false;
            const float height = myTransform->Position().y;
            // The threshold only decides whether the fall counts; the full distance is reported,
            // so with a threshold of 10 a drop of 12.7 passes on 12.7.
            if (height < fallStartLevel - fallingDamageThreshold) FallingDamageAlert(fallStartLevel - height);
        }
        // The downward part holds the character on slopes and steps. It scales with speed: at 8.45
        // it is about -6.3.
        moveDirection = myTransform->Rotation() *
                        glm::vec3(inputX * inputModifyFactor, -antiBumpFactor, inputY * inputModifyFactor) * speed;
        // Each request toggles once and is used up even when something overhead keeps the
        // character down. Requests made in the air wait for the landing.
        if (GameSettings::mobileCrouch()) {
            if (!isCrouching) {
                isCrouching = true;
            } else if (CanGetUp()) {
                StandUp();
            }
            RestartCrouchRoutine();
            GameSettings::mobileCrouch() = false;
        }
        if (isCrouching) {
            walkSpeed = crouchSpeed;
            movementState = static_cast<uint8_t>(PlayerMovementState::Crouch);
        }
        if (GameSettings::mobileJumping()) {
            // A jump request while crouched only stands the character up. Otherwise it replaces
            // the downward push: 8 units per second against a gravity of 20 rise about 1.6 units.
            if (!isCrouching) {
                moveDirection.y = jumpSpeed;
            } else if (CanGetUp()) {
                StandUp();
                RestartCrouchRoutine();
            }
            GameSettings::mobileJumping() = false;
        }
        moveDirection.y -= gravity * dt;
    } else {
        // Input does not steer in the air; the horizontal speed at take-off is kept. The start
        // height is stored once per fall, so a jump counts from near the ground, not from its
        // peak.
        if (!falling) {
            falling = true;
            fallStartLevel = myTransform->Position().y;
        }
        movementState = static_cast<uint8_t>(PlayerMovementState::InAir);
        moveDirection.y -= gravity * dt;
    }
    MoveStep(dt);
    UpdateCrossHair();
}

void FPSController::MoveStep(float dt) {
    physics::CharacterController* cc = controller.Get();
    cc->Move(moveDirection * dt);
    // Read after Move, since it reports that move; the next Update chooses its path by it.
    isGrounded = cc->IsGrounded();
    const float velocity = glm::length(cc->Velocity());
    isMoving = velocity > 0.1f;
    // Reaches 1 at 8 units per second.
    m_velocityMagnitudeClamped = std::min(velocity * 0.125f, 1.0f);
}

// Changes state only. Callers check CanGetUp first and restart the crouch routine afterwards to
// restore the capsule and camera.
void FPSController::StandUp() {
    isCrouching = false;
    walkSpeed = WALK_SPEED;
    movementState = 0;
}

void FPSController::FallingDamageAlert(float fallDistance) {
    // The roll, damage per metre and cap are tuned values, kept as authored.
    firstPersonViewRotation = glm::vec3(firstPersonViewRotation.x, firstPersonViewRotation.y, 7.0f);
    // The fraction goes first: 12.7 gives 12 * 3 = 36. The cap, reached from 34 on, also keeps the
    // value within a byte.
    int32_t damage = static_cast<int32_t>(fallDistance) * 3;
    if (damage >= 101) damage = 101;
    if (PlayerNetwork* network = pn.Get()) network->DamagePlayer(-1, static_cast<uint8_t>(damage));
}

bool FPSController::CanGetUp() const {
    const physics::CharacterController* cc = controller.Get();
    if (cc == nullptr) return true;
    const glm::vec3 root = myTransform->Position();
    physics::RaycastHit hit;
    const physics::Ray up{root + cc->Center(), glm::vec3(0.0f, 1.0f, 0.0f)};
    if (!physics::Physics::SphereCast(up, cc->Radius() + 0.05f, hit, rayDistance)) return true;
    // A point 1.8 from the root blocks unless it belongs to an own hit box; one at 2.5 does not. A
    // near hit without an object blocks as well.
    if (glm::distance(hit.point, root) < kOwnBodyReach) {
        const engine::GameObject* other = hit.GetGameObject();
        return other != nullptr && other->Tag() == "LocalHitBox";
    }
    return true;
}

void FPSController::RestartCrouchRoutine() {
    // Two routines at once would pull the camera toward different heights.
    if (m_crouchRoutine.Running()) StopRoutine(m_crouchRoutine);
    m_crouchRoutine = StartRoutine(MoveCameraCrouch());
}

engine::Routine FPSController::MoveCameraCrouch() {
    physics::CharacterController* cc = controller.Get();
    if (cc != nullptr) {
        // The crouch ratio and the camera's speed below are tuned feel, kept as authored.
        const float height = isCrouching ? defaultControllerHeight / 1.5f : defaultControllerHeight;
        // The capsule changes at once, only the camera eases. Centring at half the height keeps
        // its bottom in place: 1.8 becomes 1.2 with the centre at 0.6.
        cc->SetHeight(height);
        cc->SetCenter(glm::vec3(0.0f, height * 0.5f, 0.0f));
    }
    camHeight = isCrouching ? defaultCamPos.y / 1.5f : defaultCamPos.y;
    while (engine::Transform* view = firstPersonView.Get()) {
        if (std::abs(camHeight - view->LocalPosition().y) <= 0.01f) break;
        const glm::vec3 target(defaultCamPos.x, camHeight, defaultCamPos.z);
        view->SetLocalPosition(Lerp(view->LocalPosition(), target, Factor(11.0f, engine::Time::deltaTime())));
        co_await engine::NextFrame();
    }
}

void FPSController::UpdateCrossHair() {
    CrossHair* crossHair = CrossHair::Instance();
    switch (static_cast<PlayerMovementState>(movementState)) {
        case PlayerMovementState::Crouch: crossHair->ChangeCrossHairState(CrossHairStates::Crouch); break;
        case PlayerMovementState::InAir: crossHair->ChangeCrossHairState(CrossHairStates::InAir); break;
        case PlayerMovementState::OnLadder: crossHair->ChangeCrossHairState(CrossHairStates::Climbing); break;
        default: crossHair->ChangeCrossHairState(CrossHairStates::Standing); break;
    }
    const physics::CharacterController* cc = controller.Get();
    const float velocity = cc != nullptr ? glm::length(cc->Velocity()) : 0.0f;
    // Speeds up to 0.8 count as standing still. Without a weapon definition the multiplier stays
    // 0, and in the air no size is sent.
    const float m = velocity > 0.8f ? velocity : 0.0f;
    if (isGrounded) {
        float multiplier = 0.0f;
        if (PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats()) {
            const auto weapon = local->Inventory().EquippedWeapon();
            const WeaponData* definition =
                weapon && weapon->CatalogWeapon() ? weapon->CatalogWeapon()->WeaponData.get() : nullptr;
            if (definition != nullptr) multiplier = definition->CrosshairMovementSizeMultiplier();
        }
        crossHair->ChangeCrossHairSize(m * multiplier, false, 0.0f, true);
    }
    LocalInventoryManager::Instance()->IsFired = false;
    CrossHairImageStates colour = CrossHairImageStates::Normal;
    if (const ObjectProfile* profile = CenterOfScreenProfile()) {
        switch (profile->ObjectCategory) {
            case ObjectCategories::PlayerBody:
            case ObjectCategories::MorvathAIBody: {
                const AimAssistTarget* target = profile->AimAssistTarget();
                colour = target != nullptr && target->IsEnemyToLocalPlayer() ? CrossHairImageStates::Enemy
                                                                             : CrossHairImageStates::Friend;
                break;
            }
            case ObjectCategories::Environment:
                if (GameSettings::tutorial() && profile->GetGameObject()->Tag() == "TutorialBody") {
                    colour = CrossHairImageStates::Enemy;
                }
                break;
            default: break;
        }
    }
    crossHair->ChangeCrossHairImageState(colour);
}

// Entry and exit use the same lookup, so RemoveLadder can recognise the ladder by its pointer.
engine::Transform* FPSController::LadderOf(physics::Collider* other) {
    // A ladder volume without its marker climbs along the volume itself.
    const LadderScript* ladder = other->GetGameObject()->GetComponent<LadderScript>();
    if (ladder != nullptr && ladder->thisT != nullptr) return ladder->thisT;
    return other->GetTransform();
}

void FPSController::OnTriggerEnter(physics::Collider* other) {
    const std::string& tag = other->GetGameObject()->Tag();
    if (tag == "Ladder") {
        AssignLadder(LadderOf(other));
    } else if (tag == "Sea") {
        // Not limited to the local avatar. A jump in water rises about 2.8 units, higher than on
        // land but slower.
        gravity = kWaterGravity;
        jumpSpeed = kWaterJumpSpeed;
    } else if (tag == "A" || tag == "B") {
        if (!IsLocalAvatar()) return;
        GameNetworkManager& net = GameNetworkManager::Instance();
        // Only the carrier on the red team may plant, and only while no bomb is planted. This is
        // checked on entry alone.
        if (net.LocalPlayerTeam() != static_cast<int32_t>(PlayerTeam::RedTeam) || GameSettings::C4_Planted() ||
            GameSettings::C4_Owner() != net.LocalPlayerID()) {
            return;
        }
        ShowButton(RoomUI::kPlantButton, true);
        _plantButtonVisible = true;
    } else if (tag == "C4") {
        if (!IsLocalAvatar()) return;
        if (GameNetworkManager::Instance().LocalPlayerTeam() != static_cast<int32_t>(PlayerTeam::BlueTeam) ||
            !GameSettings::C4_Planted()) {
            return;
        }
        ShowButton(RoomUI::kDefuseButton, true);
        _defuseButtonVisible = true;
    }
}

void FPSController::OnTriggerExit(physics::Collider* other) {
    const std::string& tag = other->GetGameObject()->Tag();
    if (tag == "Ladder") {
        RemoveLadder(LadderOf(other));
    } else if (tag == "Sea") {
        gravity = kStandingGravity;
        jumpSpeed = kStandingJumpSpeed;
    } else if (tag == "A" || tag == "B") {
        // Acts only if this component showed the button, so other contacts leave the screen alone.
        if (!IsLocalAvatar() || !_plantButtonVisible) return;
        ShowButton(RoomUI::kPlantButton, false);
        if (DefuseUI* buttons = DefuseUI::TryInstance()) buttons->Click_PlantButton(false);
        _plantButtonVisible = false;
    } else if (tag == "C4") {
        if (!IsLocalAvatar() || !_defuseButtonVisible) return;
        ShowButton(RoomUI::kDefuseButton, false);
        if (DefuseUI* buttons = DefuseUI::TryInstance()) buttons->Click_DefuseButton(false);
        _defuseButtonVisible = false;
    }
}

void FPSController::OnPlayerKilled(EventPlayerKilled& eventData) {
    if (eventData.PlayerKillData().VictimID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    // Queues a toggle rather than standing up now: Update reads the flag only once the player no
    // longer counts as killed, and then tries to leave the crouch.
    if (IsLocalAvatar() && isCrouching) GameSettings::mobileCrouch() = true;
}

void FPSController::OnStartWeaponSwitch(EventStartWeaponSwitch& eventData) {
    const auto& weapon = eventData.PlayerWeaponData();
    if (!weapon || !weapon->LevelData()) return;
    // A percentage: 90 gives 0.9 and a speed of 6.5 * 0.9 * 1.3, about 7.6. The factor starts at
    // 0, so walking needs a first switch event with level data.
    _weaponSpeedModifier = weapon->LevelData()->MovementSpeed / 100.0f;
}
