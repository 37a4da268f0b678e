/*
 * Samples three optional curves at one burst share and overwrites the stored rotation amount with
 * the results, so nothing adds up between shots.
 */
#include "combat/CameraShakeSettings.h"

namespace {

float EvaluateOrZero(const std::optional<engine::AnimationCurve>& curve, float time) {
    return curve ? curve->Evaluate(time) : 0.0f;
}

}  // namespace

void CameraShakeSettings::EvaluateRotation(float burstShare) {
    _rotationAmount = glm::vec3(EvaluateOrZero(RotationXCurve, burstShare), EvaluateOrZero(RotationYCurve, burstShare),
                                EvaluateOrZero(RotationZCurve, burstShare));
}
