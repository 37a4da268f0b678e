#pragma once
// Turns the look input into the local player's view, one axis per component: the yaw component on
// the avatar's root turns it about the up axis and runs the aim assist; a pitch component on the
// transform carrying the first-person camera tilts it within the pitch limits; the orbit mode
// swings its transform around a followed target. Runs after every frame's updates.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class AimAssistSettings;
class AimAssistTarget;
class ObjectProfile;

namespace engine {
class Transform;
}

class FPSMouseLook : public engine::Script {
public:
    enum class RotationAxes : int32_t { MouseX = 0, MouseY = 1, MouseOrbit = 2 };

    RotationAxes axes = RotationAxes::MouseX;
    engine::Ref<engine::Transform> target;
    float minimumY = -60.0f;
    float maximumY = 60.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float minimumX = -360.0f;
    float maximumX = 360.0f;
    bool doingRecoil = false;
    float recoilAmount = 0.15f;
    float tempRecoil = 0.0f;
    float distance = 5.0f;
    bool reachedTarget = false;
    std::shared_ptr<::AimAssistSettings> AimAssistSettings;

    // Level: both angles 0 and the local rotation the identity.
    void ResetAxis();
    // Faces the rotation: its yaw and pitch, as they are.
    void ResetAxis(const glm::quat& rotation);
    // Wraps once by 360 past ±360, then clamps.
    static float ClampAngle(float angle, float min, float max);
    void Recoil();
    // Follows t in orbit; none ends the follow.
    void AssignTarget(engine::Transform* t);
    ObjectProfile* CenterOfScreenProfile() const;

    // This frame's pull and the held target (tests, diagnostics).
    glm::vec2 AimAssistAddition() const { return aimAssistAddition; }
    AimAssistTarget* HeldTarget() const { return _aimAssistTarget.Get(); }
    AimAssistTarget* LastCandidate() const { return tryToPerformAimAssistTarget.Get(); }
    float AngleToCurrentTarget() const { return _angleToCurrentTarget; }

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    engine::Routine SmoothRecoil();
    engine::Routine MoveToTarget();
    void TryToPerformAimAssist(float dt);
    AimAssistTarget* GetVisibleEnemy();
    bool CanSeeEnemy(AimAssistTarget& aimTarget, glm::vec3& toTarget, float& targetDistance);
    bool CheckAimAssistAngle(const glm::vec3& toTarget, float targetDistance, float& angle) const;
    void EvaluateNewAimAssistTarget(AimAssistTarget& candidate, const glm::vec3& toTarget, float targetDistance);
    void Hold(AimAssistTarget* aimTarget);
    void DropTarget();
    glm::vec2 UpdateAimAssist(float dt);
    static glm::vec3 FixEulerAngles(glm::vec3 angles);

    engine::Transform* _transform = nullptr;
    engine::RoutineHandle m_approach;

    float _currentAimAssistTargetInvalidTime = 0.0f;
    glm::quat _dirToCurrentTarget{1.0f, 0.0f, 0.0f, 0.0f};
    float previousAngleToCurrentTarget = 0.0f;
    engine::Ref<AimAssistTarget> _aimedEnemy;
    engine::Ref<AimAssistTarget> _aimAssistTarget;
    bool _aimAssistTargetChanged = false;
    float _angleToCurrentTarget = 1.0f;
    engine::Ref<AimAssistTarget> _aimTargetPlayer;
    // A queue read from m_queueHead; refilled in place once read out, so a steady match
    // allocates nothing for it (a deque would take and free blocks as it cycles).
    std::vector<engine::Ref<AimAssistTarget>> _possibleTargetsQueue;
    size_t m_queueHead = 0;
    engine::Ref<AimAssistTarget> _aimedPlayer;
    engine::Ref<ObjectProfile> _hitObjectProfile;
    glm::vec3 _targetPositionToSeeEnemy{0.0f};
    engine::Ref<AimAssistTarget> tryToPerformAimAssistTarget;
    glm::vec2 aimAssistAddition{0.0f};
};
