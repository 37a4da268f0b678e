#pragma once
// The camera shake of one local shot (per weapon), or of taking damage. The rotation amount is
// state on the shared asset: every shooter that evaluates it writes into the same object, and
// the next shake reads what was written last.
#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/engine/AnimationCurve.h"

class CameraShakeSettings {
public:
    // The camera-shake component's kinds of shake.
    static constexpr int32_t kShakeCameraMatrix = 0;
    static constexpr int32_t kShakeLocalPosition = 1;

    int32_t shakeType = kShakeCameraMatrix;
    int32_t NumberOfShakes = 0;
    glm::vec3 ShakeAmount{0.0f};
    std::optional<engine::AnimationCurve> RotationXCurve;
    std::optional<engine::AnimationCurve> RotationYCurve;
    std::optional<engine::AnimationCurve> RotationZCurve;
    float Distance = 0.0f;
    float Speed = 0.0f;
    float Decay = 0.0f;
    float UiShakeModifier = 0.0f;
    bool MultiplyByTimeScale = false;

    glm::vec3 RotationAmount() const { return _rotationAmount; }
    void SetRotationAmount(glm::vec3 value) { _rotationAmount = value; }

    // The rotation amount becomes the three curves at the burst share; a missing curve gives 0.
    void EvaluateRotation(float burstShare);

private:
    glm::vec3 _rotationAmount{0.0f};
};
