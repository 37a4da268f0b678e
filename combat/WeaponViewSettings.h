/*
 * Holds the numbers and optional curves that WeaponViewManager reads on each physics step, with no
 * logic of its own. The manager samples the curves at a timer position divided by 10. A speed such
 * as PositionCurveLerpSpeed is multiplied by the step time and clamped to 0..1, so 0 freezes that
 * motion.
 */
#pragma once
// First-person bobbing, falling lean, idle and sway tuning of a weapon view. Angles in degrees.
#include <optional>

#include <glm/vec3.hpp>

#include "platform/engine/AnimationCurve.h"

class WeaponViewSettings {
public:
    using Curve = std::optional<engine::AnimationCurve>;

    glm::vec3 PositionBobbingPivotRotationOffset{0.0f};
    float PositionBobbingPivotRotationOffsetLerpSpeed = 6.0f;
    float PositionCurveLerpSpeed = 3.0f;
    // Curves left unset count as 0.
    Curve BobbingCurveX;
    Curve BobbingCurveY;
    Curve BobbingCurveZ;
    glm::vec3 RotationBobbingPivotPositionOffset{0.0f};
    float RotationBobbingPivotPositionOffsetLerpSpeed = 6.0f;
    float RotationCurveLerpSpeed = 3.0f;
    Curve RotationCurveX;
    Curve RotationCurveY;
    Curve RotationCurveZ;
    // Timer units per unit of distance: at 0.1, one 0-to-10 sweep takes a distance of 100.
    float SpeedMultiplier = 0.1f;
    float StopBobbingLerpSpeed = 8.0f;
    float RotationMultiplier = 90.0f;
    float FallingPositionMultiplierYWithVelocity = 0.0f;
    // A limit of 0 holds the offset at zero whatever the multiplier.
    float FallingPositionYLimit = 0.0f;
    float FallingPositionLerpSpeed = 3.0f;
    glm::vec3 FallingRotationMultiplierWithVelocity{0.0f};
    glm::vec3 FallingRotationLimit{0.0f};
    float FallingRotationLerpSpeed = 3.0f;
    glm::vec3 MovementBobbingMultiplierVelocity{0.0f};
    glm::vec3 MovementBobbingMultiplierLimit{0.0f};
    float MovementBobbingLerpSpeed = 0.0f;
    glm::vec3 IdlePositionBobbingPivotRotationOffset{0.0f};
    float IdlePositionBobbingPivotRotationOffsetLerpSpeed = 0.0f;
    // Timer units per second: at 0.5, one sweep from 0 to 10 takes 20 seconds.
    float IdlePositionLoopCountPerSecond = 0.5f;
    float IdlePositionLerpSpeed = 5.5f;
    Curve IdleBobbingCurveX;
    Curve IdleBobbingCurveY;
    Curve IdleBobbingCurveZ;
    float IdleRotationMultiplier = 90.0f;
    glm::vec3 IdleRotationBobbingPivotPositionOffset{0.0f};
    float IdleRotationBobbingPivotPositionOffsetLerpSpeed = 0.0f;
    float IdleRotationLoopCountPerSecond = 3.0f;
    float IdleRotationLerpSpeed = 5.5f;
    Curve IdleRotationCurveX;
    Curve IdleRotationCurveY;
    Curve IdleRotationCurveZ;
    glm::vec3 SwayPivot{0.0f};
    float SwayMultiplierZ = 0.0f;
    float SwayMultiplier = 0.0f;
    // Caps each step's input, in degrees; must not be negative.
    float SwayMaxLimit = 0.0f;
    float SwayResetSpeed = 0.0f;
    float SwayLerpSpeed = 0.0f;
};
