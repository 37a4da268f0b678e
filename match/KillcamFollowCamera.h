/*
 * Declares a camera component driven from outside: its owner picks the mode, hands over a target
 * and finally clears it, while the per-frame update does the motion and the freeze. The public
 * tuning values come in pairs, one for the snapshot flight and one, marked NoSnap, for following.
 */
#pragma once
// The spectator camera of the killcam. In snapshot mode it flies from the dead player's eyes
// toward the killer and freezes one frame as a picture; otherwise it follows the watched player
// from behind, damped.
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

namespace media {
class AudioClip;
class AudioSource;
class Camera;
class RenderTexture;
}  // namespace media
namespace ui {
class RawImage;
}

class KillcamFollowCamera : public engine::Script {
public:
    void SetTarget(engine::Transform* target, const glm::vec3& startPosition, const glm::quat& startRotation);
    void SetTarget(engine::Transform* target);
    void ChangeSnapShotMode(bool snapShot) { _snapShotMode = snapShot; }
    void ClearAll();

    engine::Transform* Target() const { return _target.Get(); }
    bool SnapShotMode() const { return _snapShotMode; }
    bool StopWithPosition() const { return _stopWithPosition; }
    bool Freezing() const { return _freezeCam.Running(); }
    const std::shared_ptr<media::RenderTexture>& RenderTexture() const { return _renderTexture; }

    engine::Ref<media::AudioSource> _audioSource;
    std::shared_ptr<media::AudioClip> _flyEffect;
    std::shared_ptr<media::AudioClip> _snapShotEffect;
    // Seconds until the freeze when the flight started too close to end on distance.
    float _timeToStop = 0.75f;
    // Serves twice: it selects the way a flight ends and is the distance to the target at which it
    // freezes.
    float _distanceToStop = 5.0f;
    // Largest angle, in degrees, still left to the wanted rotation at the freeze.
    float _angleToStop = 45.0f;
    // Units per second; the NoSnap value is instead multiplied by the frame time to give the share
    // of the remaining way covered.
    float _damping = 5.0f;
    float _dampingNoSnap = 5.0f;
    // Degrees per second in snapshot mode, and again a share per frame for the NoSnap value.
    float _rotationDamping = 10.0f;
    float _rotationDampingNoSnap = 5.0f;
    engine::Ref<ui::RawImage> _rawImageForRender;
    glm::vec3 _offset{0.0f, 1.5f, 0.0f};
    // Added to the target's position in world axes to get the point the flight looks at.
    glm::vec3 _offsetRotation{0.0f, 1.0f, 0.0f};
    glm::vec3 _offsetNoSnap{0.0f, 1.5f, 5.0f};

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    glm::vec3 WantedPosition() const;
    void ShowFrozen(bool shown);
    engine::Routine FreezeCam();

    engine::Ref<media::Camera> _camera;
    engine::Ref<engine::Transform> _target;
    std::shared_ptr<media::RenderTexture> _renderTexture;
    bool _snapShotMode = false;
    // Settled once by the SetTarget that takes a start pose, not re-evaluated during the flight.
    bool _stopWithPosition = false;
    float _timeKillCamStart = 0.0f;
    glm::quat _wantedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _wantedPosition{0.0f};
    engine::RoutineHandle _freezeCam;
};
