/*
 * Flies or follows by moving the camera a little each LateUpdate toward a point computed from its
 * target. Snapshot mode moves at constant speed and ends in FreezeCam, which drops the target and
 * shows a still picture; follow mode eases toward the watched player and has no end of its own.
 * The mode must be chosen before SetTarget, which reads it to compute the wanted position and to
 * decide on the fly sound. With no target, LateUpdate leaves the camera where it stands.
 */
#include "match/KillcamFollowCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/RenderTexture.h"
#include "platform/ui/RawImage.h"

namespace {

const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A quaternion and its negative are the same rotation, hence the absolute value; the cap at 1
// keeps rounding from giving acos an invalid input. A dot of 0.7071 gives 2 × 45 = 90 degrees.
float AngleDegrees(const glm::quat& a, const glm::quat& b) {
    const float dot = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(dot));
}

// Turns by a fixed number of degrees: 90 apart with a limit of 9 is a slerp of 0.1. Within the
// limit it returns the goal itself, so it cannot overshoot.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = AngleDegrees(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
    const glm::vec3 step = to - from;
    const float distance = glm::length(step);
    if (distance <= maxDistance || distance == 0.0f) return to;
    return from + step / distance * maxDistance;
}

}  // namespace

void KillcamFollowCamera::Awake() {
    _camera = GetGameObject()->GetComponent<media::Camera>();
    const engine::Device& device = GetGameObject()->GetWorld().GetDevice();
    // The picture gets the screen size read here; a later change of size does not alter it.
    _renderTexture = std::make_shared<media::RenderTexture>(device.screenWidth, device.screenHeight);
}

// Needs a live target, which the callers check first.
glm::vec3 KillcamFollowCamera::WantedPosition() const {
    const engine::Transform* target = _target.Get();
    const glm::vec3& offset = _snapShotMode ? _offset : _offsetNoSnap;
    return target->Position() + target->Forward() * offset.x + kUp * offset.y + target->Right() * offset.z;
}

void KillcamFollowCamera::ShowFrozen(bool shown) {
    if (_rawImageForRender) _rawImageForRender->GetGameObject()->SetActive(shown);
}

// Begins a new flight: the camera is placed at the start pose and a freeze still waiting from an
// earlier one is stopped. A null target just parks the active camera at that pose.
void KillcamFollowCamera::SetTarget(engine::Transform* target, const glm::vec3& startPosition, const glm::quat& startRotation) {
    _target = target;
    GetTransform()->SetPosition(startPosition);
    GetTransform()->SetRotation(startRotation);
    GetGameObject()->SetActive(true);
    ShowFrozen(false);
    if (_snapShotMode && target && _audioSource && _flyEffect) _audioSource->PlayOneShot(_flyEffect);
    StopRoutine(_freezeCam);
    _timeKillCamStart = engine::Time::time();
    if (target) {
        _wantedPosition = WantedPosition();
        // Decides how the flight ends. With the default 5, a start 20 units away ends on distance
        // and angle; a start 3 units away would meet the distance at once, so it ends on time
        // instead.
        _stopWithPosition = glm::distance(_wantedPosition, startPosition) > _distanceToStop;
    }
}

// Keeps the camera's present pose as the starting point. With the default offset the jump happens
// beyond 2 × 5 = 10 units.
void KillcamFollowCamera::SetTarget(engine::Transform* target) {
    _target = target;
    GetGameObject()->SetActive(true);
    ShowFrozen(false);
    if (!target) return;
    _wantedPosition = WantedPosition();
    // Far away it jumps; close by the per-frame motion takes it there.
    if (glm::distance(_wantedPosition, GetTransform()->Position()) > 2.0f * _offsetNoSnap.z)
        GetTransform()->SetPosition(_wantedPosition);
}

void KillcamFollowCamera::ClearAll() {
    _target = nullptr;
    // Without this, a freeze waiting for the end of the frame would still bring up the picture.
    StopRoutine(_freezeCam);
    GetGameObject()->SetActive(false);
    ShowFrozen(false);
}

void KillcamFollowCamera::LateUpdate() {
    engine::Transform* target = _target.Get();
    if (!target) return;
    const float dt = engine::Time::deltaTime();
    _wantedPosition = WantedPosition();
    const glm::vec3 position = GetTransform()->Position();
    // At a damping of 5 and a frame of 0.02 s, the flight moves 0.1 units, while following covers
    // 10% of the remaining distance. The clamp stops a long frame from overshooting: 0.5 s would
    // give 2.5.
    const glm::vec3 moved = _snapShotMode ? MoveTowards(position, _wantedPosition, dt * _damping)
                                          : glm::mix(position, _wantedPosition, std::clamp(dt * _dampingNoSnap, 0.0f, 1.0f));
    GetTransform()->SetPosition(moved);
    if (_snapShotMode) {
        const glm::vec3 look = target->Position() + _offsetRotation - moved;
        // A direction of almost no length cannot be normalised, so the last wanted rotation is
        // kept.
        if (glm::length(look) > 1e-5f) _wantedRotation = engine::Transform::LookRotation(glm::normalize(look), kUp);
    } else {
        _wantedRotation = engine::Transform::LookRotation(target->Forward(), kUp);
    }
    const glm::quat rotation = GetTransform()->Rotation();
    GetTransform()->SetRotation(_snapShotMode ? RotateTowards(rotation, _wantedRotation, dt * _rotationDamping)
                                                : glm::slerp(rotation, _wantedRotation,
                                                             std::clamp(dt * _rotationDampingNoSnap, 0.0f, 1.0f)));
    // The running check keeps a second freeze from starting while one waits for the end of its
    // frame.
    if (!_snapShotMode || _freezeCam.Running()) return;
    const bool freeze =
        _stopWithPosition
            ? glm::distance(moved, target->Position()) <= _distanceToStop &&
                  AngleDegrees(GetTransform()->Rotation(), _wantedRotation) <= _angleToStop
            : engine::Time::time() - _timeKillCamStart >= _timeToStop;
    if (freeze) _freezeCam = StartRoutine(FreezeCam());
}

engine::Routine KillcamFollowCamera::FreezeCam() {
    co_await engine::WaitForEndOfFrame{};
    // Dropping the target makes LateUpdate return early, which holds the camera still and prevents
    // another freeze.
    _target = nullptr;
    if (_audioSource && _snapShotEffect) _audioSource->PlayOneShot(_snapShotEffect);
    if (media::Camera* camera = _camera.Get()) {
        // One extra render fills the texture; the target is then taken off again so that later
        // frames are not drawn into the picture.
        camera->SetTargetTexture(_renderTexture);
        camera->Render();
        camera->SetTargetTexture(nullptr);
    }
    if (_rawImageForRender) _rawImageForRender->SetTexture(_renderTexture);
    ShowFrozen(true);
}
