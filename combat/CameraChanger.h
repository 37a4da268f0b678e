#pragma once
// Showcase scenes: remembers the target a camera should follow; nothing moves it.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class CameraChanger : public engine::Script {
public:
    void ChangeTarget(engine::Transform* target) { _target = target; }
    engine::Transform* Target() const { return _target.Get(); }

    engine::Ref<engine::Transform> _cameraTarget;
    engine::Ref<engine::Transform> _target;
    float _positionLerpSpeed = 5.0f;
    float _rotationLerpSpeed = 5.0f;
};
