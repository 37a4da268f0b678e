#pragma once
// Tuning of the aim assist; the amount is set at run time from the player's option.
#include <glm/vec2.hpp>

#include "platform/engine/AnimationCurve.h"

class AimAssistSettings {
public:
    float Amount() const { return _amount; }
    void SetAmount(float value) { _amount = value; }

    float _amount = 0.0f;
    // Distance to the target to a pull factor.
    engine::AnimationCurve _gravityDistanceCurve = engine::AnimationCurve::Constant(0.0f, 100.0f, 1.0f);
    glm::vec2 _gravityFactor{1.0f, 1.0f};  // horizontal, vertical
    float _gravityApproachFactor = 1.0f;
    float _maxGravity = 1.0f;
    float _frictionFactor = 0.0f;
    float _maxFriction = 0.0f;
    // Half-size of the cone around a target, in units at the target's distance.
    float _targetSize = 1.0f;
    float _targetInvalidTime = 0.5f;
};
