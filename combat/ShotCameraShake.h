#pragma once
// The camera-shake request of a weapon's shake settings. The rotation is what the settings' last
// evaluation left in them (the asset is shared by every shooter of the weapon).
#include "combat/CameraShakeSettings.h"
#include "platform/services/CameraShake.h"

inline platform::services::ShakeRequest ToShakeRequest(const CameraShakeSettings& settings) {
    using platform::services::ShakeKind;
    platform::services::ShakeRequest request;
    request.kind = settings.shakeType == CameraShakeSettings::kShakeLocalPosition ? ShakeKind::LocalPosition
                                                                                 : ShakeKind::CameraMatrix;
    request.numberOfShakes = settings.NumberOfShakes;
    request.shakeAmount = settings.ShakeAmount;
    request.rotationAmount = settings.RotationAmount();
    request.distance = settings.Distance;
    request.speed = settings.Speed;
    request.decay = settings.Decay;
    request.uiModifier = settings.UiShakeModifier;
    request.multiplyByTimeScale = settings.MultiplyByTimeScale;
    return request;
}
