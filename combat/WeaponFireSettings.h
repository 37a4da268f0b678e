#pragma once
// Recoil, spread and field-of-view tuning of a weapon (per weapon or shared). The burst share is
// the shots of the current burst divided by the clip size. A missing curve is none.
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/AnimationCurve.h"

class WeaponFireSettings {
public:
    using Curve = std::optional<engine::AnimationCurve>;

    int32_t TargetBulletCount = 0;  // authoring value only
    Curve EvaluateTimeValueByBullet;
    Curve EvaluateTimeDecreaseStartTime;
    Curve EvaluateTimeDecreaseMultiplier;
    Curve PositionScalerTimeDecreaseMultiplier;
    Curve RecoilCameraRotationScaleInTime;
    float CameraRotationScale = 30.0f;
    Curve RecoilCameraRotationX;
    Curve RecoilCameraRotationY;
    Curve RecoilCameraRotationZ;
    float RecoilCameraRotatonLerpSpeed = 5.0f;
    glm::vec3 WeaponRotationPositionPivot{0.0f};
    float WeaponRotationPositionPivotLerpSpeed = 8.0f;
    Curve RecoilWeaponRotationScaleInTime;
    float WeaponRotationScale = 30.0f;
    Curve RecoilWeaponRotationX;
    Curve RecoilWeaponRotationY;
    Curve RecoilWeaponRotationZ;
    float RecoilWeaponRotatonLerpSpeed = 5.0f;
    float SpreadMultiplier = 3.0f;
    Curve SpreadCurveWithBulletCount;
    Curve SpreadCurveWithPlayerSpeedStanding;
    Curve SpreadCurveWithPlayerSpeedCrouching;
    Curve SpreadCurveWithPlayerSpeedInAir;
    bool IsCameraFOVChangable = false;
    Curve RecoilCameraFOV;
    // Authoring values only.
    glm::vec2 center{100.0f, 700.0f};
    float size = 5.0f;
    float distance = 50.0f;
    glm::vec4 backgroundColor{0.0f};
};
