/*
 * Turns look input into yaw, pitch or an orbit around a followed target, depending on axes.
 * LateUpdate adds the input to rotationX and rotationY, clamps them and writes the transform;
 * recoil and aim assist work by adding to the same angles. The yaw mode also runs the aim assist,
 * which tests one queued enemy for sight per frame, keeps or replaces the held target, and follows
 * a share of its movement across the view. For a new orbit target a routine first flies the camera
 * there, and orbiting starts once reachedTarget is set.
 */
#include "combat/FPSMouseLook.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "combat/AimAssistManager.h"
#include "combat/AimAssistSettings.h"
#include "combat/AimAssistTarget.h"
#include "combat/ObjectProfile.h"
#include "combat/RaycastManager.h"
#include "core/GameSettings.h"
#include "core/Settings.h"
#include "hud/RoomUI.h"
#include "match/GameModeSettings.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr float kLineOfSightReach = 100.0f;
constexpr float kOrbitFloor = -800.0f;

float Factor(float k, float dt) { return std::clamp(k * dt, 0.0f, 1.0f); }

bool IsBody(const ObjectProfile* profile) {
    return profile != nullptr && (profile->ObjectCategory == ObjectCategories::PlayerBody ||
                                  profile->ObjectCategory == ObjectCategories::MorvathAIBody);
}

bool IsFreeForAll() { return Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::FFA; }

}  // namespace

void FPSMouseLook::Awake() {
    _transform = GetTransform();
    // Keeps physics contacts from turning the body against the angles kept here.
    if (auto* body = GetGameObject()->GetComponent<physics::Rigidbody>()) body->SetFreezeRotation(true);
}

void FPSMouseLook::OnEnable() {
    // Only the pitch starts level again; yaw and orbit keep their angles.
    if (axes == RotationAxes::MouseY) ResetAxis();
}

void FPSMouseLook::ResetAxis() {
    rotationX = 0.0f;
    rotationY = 0.0f;
    GetTransform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Takes over the angles only; turning the transform is left to LateUpdate.
void FPSMouseLook::ResetAxis(const glm::quat& rotation) {
    const glm::vec3 euler = engine::Transform::ToEuler(rotation);
    rotationX = euler.y;
    rotationY = euler.x;
}

// Removes at most one turn before clamping: with limits of -360 and 360, 365 becomes 5, so turning
// never hits a stop.
float FPSMouseLook::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

ObjectProfile* FPSMouseLook::CenterOfScreenProfile() const {
    return RaycastManager::Instance()->CenterOfScreenProfile();
}

void FPSMouseLook::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    // The approach routine is stopped before the target is let go; without a target the orbit
    // branch leaves the camera where it is.
    if (engine::Transform* followed = target.Get(); followed != nullptr && followed->Position().y < kOrbitFloor) {
        if (m_approach.Running()) StopRoutine(m_approach);
        target.Reset();
        // The room controller's follow ends by hiding the minimap.
        if (RoomUI* screen = RoomController::Instance()->ru.Get())
            screen->ActivateButtons(RoomUI::kMinimap, false, false);
    }
    const glm::vec2 look = GameSettings::lookDirection();
    const float sensitivity = GameSettings::mouseSensitivity();
    switch (axes) {
        case RotationAxes::MouseX:
            rotationX += look.x * sensitivity;
            rotationX = ClampAngle(rotationX, minimumX, maximumX);
            // Runs before the rotation is written, so its correction shows in this frame.
            TryToPerformAimAssist(dt);
            _transform->SetLocalRotation(glm::angleAxis(glm::radians(rotationX), glm::vec3(0.0f, 1.0f, 0.0f)));
            break;
        case RotationAxes::MouseY:
            rotationY += look.y * sensitivity;
            rotationY = ClampAngle(rotationY, minimumY, maximumY);
            // The minus makes a growing rotationY tilt the view up, the way Recoil pushes it.
            _transform->SetLocalRotation(glm::angleAxis(glm::radians(-rotationY), glm::vec3(1.0f, 0.0f, 0.0f)));
            break;
        case RotationAxes::MouseOrbit:
            // Until reachedTarget is set, the position belongs to MoveToTarget.
            if (reachedTarget && target) {
                rotationX += look.x * sensitivity;
                rotationY += look.y * sensitivity;
                rotationX = ClampAngle(rotationX, minimumX, maximumX);
                rotationY = ClampAngle(rotationY, minimumY, maximumY);
                const glm::quat rotation = engine::Transform::FromEuler({rotationY, rotationX, 0.0f});
                _transform->SetRotation(rotation);
                _transform->SetPosition(target->Position() + rotation * glm::vec3(0.0f, 0.0f, -distance));
            }
            break;
    }
}

// A shot during a recoil rewinds the running routine; a second one would add to rotationY twice
// per frame.
void FPSMouseLook::Recoil() {
    tempRecoil = 0.0f;
    if (!doingRecoil) StartRoutine(SmoothRecoil());
}

engine::Routine FPSMouseLook::SmoothRecoil() {
    doingRecoil = true;
    while (tempRecoil < recoilAmount - 0.05f) {
        const float dt = engine::Time::deltaTime();
        const float k = tempRecoil < recoilAmount / 1.5f ? 15.0f : 9.0f;
        tempRecoil += (recoilAmount - tempRecoil) * Factor(k, dt);
        // Adds the whole current value, not the step, so the kick sums up: an amount of 1 at 1/60
        // s adds 0.25, then 0.44.
        rotationY += tempRecoil;
        co_await engine::NextFrame();
    }
    doingRecoil = false;
}

// Null levels the pitch and keeps the camera's own yaw; a running approach then ends by itself. A
// real target puts the orbit behind it, looking down 25 degrees.
void FPSMouseLook::AssignTarget(engine::Transform* t) {
    const engine::Transform* reference = t != nullptr ? t : GetTransform();
    if (t == nullptr) {
        rotationY = 0.0f;
        reachedTarget = true;
    } else {
        rotationY = 25.0f;
        reachedTarget = false;
    }
    rotationX = engine::Transform::ToEuler(reference->Rotation()).y;
    target = t;
    if (t != nullptr) {
        if (m_approach.Running()) StopRoutine(m_approach);
        m_approach = StartRoutine(MoveToTarget());
    }
}

engine::Routine FPSMouseLook::MoveToTarget() {
    // Read once, so AssignTarget must set the angles before it starts this routine.
    const glm::quat rotation = engine::Transform::FromEuler({rotationY, rotationX, 0.0f});
    _transform->SetRotation(rotation);
    while (engine::Transform* followed = target.Get()) {
        const glm::vec3 orbitPoint = followed->Position() + rotation * glm::vec3(0.0f, 0.0f, -distance);
        const glm::vec3 toPoint = orbitPoint - _transform->Position();
        const float gap = glm::length(toPoint);
        if (gap <= 0.1f) break;
        // 79 units per second is about 1.3 per frame at 60 frames a second; the minimum prevents
        // overshooting, and the exit above keeps gap from being zero.
        const float step = std::min(gap, engine::Time::deltaTime() * 79.0f);
        _transform->SetPosition(_transform->Position() + toPoint * (step / gap));
        co_await engine::NextFrame();
    }
    reachedTarget = true;
}

// --- aim assist -----------------------------------------------------------------------------

void FPSMouseLook::TryToPerformAimAssist(float dt) {
    aimAssistAddition = glm::vec2(0.0f);
    bool aimed = false;
    const ObjectProfile* underCrosshair = CenterOfScreenProfile();
    if (IsBody(underCrosshair)) {
        AimAssistTarget* player = underCrosshair->AimAssistTarget();
        _aimedPlayer = player;
        if (player != nullptr && player->IsEnemyToLocalPlayer()) {
            _aimedEnemy = player;
            aimed = true;
        }
    }

    AimAssistTarget* candidate = GetVisibleEnemy();
    tryToPerformAimAssistTarget = candidate;
    glm::vec3 toTarget(0.0f);
    float targetDistance = 0.0f;
    if (candidate != nullptr) {
        if (CanSeeEnemy(*candidate, toTarget, targetDistance)) {
            candidate->SetCanWeAim(true);
        } else {
            candidate->SetCanWeAim(false);
            candidate = nullptr;
        }
    }

    if (AimAssistSettings && AimAssistSettings->Amount() > 0.0f) {
        // An enemy right under the crosshair wins without an angle test. Holding it again each
        // frame would restart the tracking and cancel the pull.
        if (aimed && _aimedEnemy) {
            if (_aimAssistTarget.Get() != _aimedEnemy.Get()) Hold(_aimedEnemy.Get());
        } else if (candidate != nullptr && candidate != _aimAssistTarget.Get()) {
            EvaluateNewAimAssistTarget(*candidate, toTarget, targetDistance);
        }
        aimAssistAddition = UpdateAimAssist(dt);
    }
    rotationX += aimAssistAddition.x;
    rotationY -= aimAssistAddition.y;
}

// Hands out one candidate per call and leaves the sight test to the caller, so only one candidate
// ray is cast per frame. With three enemies queued, the fourth call builds the list anew. Null
// means nobody qualifies.
AimAssistTarget* FPSMouseLook::GetVisibleEnemy() {
    // Skip entries whose target is gone since they were queued.
    while (m_queueHead < _possibleTargetsQueue.size() && !_possibleTargetsQueue[m_queueHead]) ++m_queueHead;
    if (m_queueHead >= _possibleTargetsQueue.size()) {
        _possibleTargetsQueue.clear();
        m_queueHead = 0;
        const int32_t localTeam = GameNetworkManager::Instance().LocalPlayerTeam();
        const int32_t localId = GameNetworkManager::Instance().LocalPlayerID();
        const bool ffa = IsFreeForAll();
        for (const engine::Ref<AimAssistTarget>& entry : AimAssistManager::Instance()->AimAssistTargets) {
            AimAssistTarget* t = entry.Get();
            if (t == nullptr) continue;
            if (!t->CanGetTarget()) {
                t->SetCanWeAim(false);
                continue;
            }
            // The local player's own character is never a candidate, not even in free-for-all.
            if (t->PlayerID == localId) continue;
            if (ffa || !t->CheckTeam(localTeam)) _possibleTargetsQueue.emplace_back(t);
        }
    }
    while (m_queueHead < _possibleTargetsQueue.size()) {
        AimAssistTarget* next = _possibleTargetsQueue[m_queueHead++].Get();
        if (next != nullptr) return next;
    }
    return nullptr;
}

bool FPSMouseLook::CanSeeEnemy(AimAssistTarget& aimTarget, glm::vec3& toTarget, float& targetDistance) {
    const engine::Transform* point = aimTarget.TargetTransform();
    _targetPositionToSeeEnemy = point->Position();
    ObjectProfile* profile =
        RaycastManager::Instance()->RaycastToSomewhere(_targetPositionToSeeEnemy, kLineOfSightReach);
    if (IsBody(profile)) {
        _aimTargetPlayer = profile->AimAssistTarget();
        _hitObjectProfile = profile;
        toTarget = _targetPositionToSeeEnemy - _transform->Position();
        targetDistance = glm::length(toTarget);
        return true;
    }
    _aimTargetPlayer.Reset();
    _hitObjectProfile.Reset();
    // The zero vector tells UpdateAimAssist that there is no direction to follow.
    toTarget = glm::vec3(0.0f);
    targetDistance = 0.0f;
    return false;
}

bool FPSMouseLook::CheckAimAssistAngle(const glm::vec3& toTarget, float targetDistance, float& angle) const {
    const float size = AimAssistSettings ? AimAssistSettings->_targetSize : 0.0f;
    // A size of 1 gives about 5.7 degrees at distance 10 and 26.6 at distance 2, so the cone is
    // wider for near targets.
    const float halfAngle = targetDistance > 0.0f ? std::atan(size / targetDistance) * 57.29578f : 90.0f;
    float degrees = 0.0f;
    const float len = glm::length(toTarget);
    if (len > 1e-6f) {
        const float cosine = glm::dot(toTarget / len, _transform->Forward());
        degrees = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
    }
    // 0 is the centre, 1 the edge or beyond: 2 degrees off in a cone of 5 gives 0.4. The zeros of
    // a failed sight test come out as 0 and true, so sight must be tested separately.
    angle = (degrees > halfAngle || halfAngle <= 0.0f) ? 1.0f : degrees / halfAngle;
    return degrees <= halfAngle;
}

// The flag makes the next update store a first direction without pulling; otherwise the turn from
// the former target would pass for movement.
void FPSMouseLook::Hold(AimAssistTarget* aimTarget) {
    _aimAssistTarget = aimTarget;
    _aimAssistTargetChanged = true;
}

// The old angle may stay, as it is compared only while a target is held.
void FPSMouseLook::DropTarget() {
    _aimAssistTarget.Reset();
    _currentAimAssistTargetInvalidTime = 0.0f;
}

void FPSMouseLook::EvaluateNewAimAssistTarget(AimAssistTarget& candidate, const glm::vec3& toTarget,
                                             float targetDistance) {
    float angle = 1.0f;
    if (!CheckAimAssistAngle(toTarget, targetDistance, angle)) return;
    // Equal angles keep the held target: against 0.5, a candidate needs less, such as 0.4.
    if (_aimAssistTarget && !(angle < _angleToCurrentTarget)) return;
    _angleToCurrentTarget = angle;
    Hold(&candidate);
}

// Chooses the short way round: 350 becomes -10.
glm::vec3 FPSMouseLook::FixEulerAngles(glm::vec3 angles) {
    for (int i = 0; i < 3; ++i) {
        if (angles[i] > 180.0f) angles[i] -= 360.0f;
        if (angles[i] < -180.0f) angles[i] += 360.0f;
    }
    return angles;
}

// Needs AimAssistSettings to be set, which TryToPerformAimAssist checks.
glm::vec2 FPSMouseLook::UpdateAimAssist(float dt) {
    AimAssistTarget* held = _aimAssistTarget.Get();
    if (held == nullptr) return glm::vec2(0.0f);
    if (held->IsDead()) {
        DropTarget();
        return glm::vec2(0.0f);
    }
    glm::vec3 toTarget(0.0f);
    float targetDistance = 0.0f;
    const bool inSight = CanSeeEnemy(*held, toTarget, targetDistance);
    float a = 1.0f;
    const bool inCone = CheckAimAssistAngle(toTarget, targetDistance, a);
    // A hidden target stores 0 here, which no candidate can undercut, so the queue cannot replace
    // it during its grace time.
    _angleToCurrentTarget = a;
    if (!(inSight && inCone)) {
        _currentAimAssistTargetInvalidTime += dt;
        if (_currentAimAssistTargetInvalidTime > AimAssistSettings->_targetInvalidTime) {
            DropTarget();
            return glm::vec2(0.0f);
        }
    }
    // Hidden but within the grace time: no pull, and the last seen direction stays for the next
    // comparison.
    if (toTarget == glm::vec3(0.0f)) return glm::vec2(0.0f);
    const glm::quat q = engine::Transform::LookRotation(toTarget);
    if (_aimAssistTargetChanged) {
        _dirToCurrentTarget = q;
        _aimAssistTargetChanged = false;
        _currentAimAssistTargetInvalidTime = 0.0f;
        previousAngleToCurrentTarget = a;
        return glm::vec2(0.0f);
    }
    // A shrinking angle means the crosshair is closing in, and then the approach factor scales the
    // pull.
    const float k = a < previousAngleToCurrentTarget ? AimAssistSettings->_gravityApproachFactor : 1.0f;
    previousAngleToCurrentTarget = a;
    // The turn of the target's direction since the stored one, caused by either side moving; if
    // both stand still, there is no pull.
    const glm::vec3 delta = FixEulerAngles(engine::Transform::ToEuler(glm::inverse(_dirToCurrentTarget) * q));
    _dirToCurrentTarget = q;
    const float curve = AimAssistSettings->_gravityDistanceCurve.Evaluate(targetDistance);
    const float maxGravity = AimAssistSettings->_maxGravity;
    // The pull fades to zero at the edge of the cone: a of 0.25 with factor, k and curve at 1
    // gives 0.75, if maxGravity allows, so a drift of 2 degrees adds 1.5 before Amount.
    const float gx = std::clamp(AimAssistSettings->_gravityFactor.x * k * (1.0f - a) * curve, 0.0f, maxGravity);
    const float gy = std::clamp(AimAssistSettings->_gravityFactor.y * k * (1.0f - a) * curve, 0.0f, maxGravity);
    return glm::vec2(delta.y * gx, -delta.x * gy) * AimAssistSettings->Amount();
}
