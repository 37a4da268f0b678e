#pragma once
// Showcase scenes: walks a character back and forth along its forward axis and has it shoot
// every 0.2 s. No effect on play.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class SoldierAnimator;

class RandomAnimation : public engine::Script {
public:
    float Speed() const { return speed; }

    engine::Ref<SoldierAnimator> _animator;
    float speed = 20.0f;
    float waitSeconds = 0.0f;

    void Start() override;
    void Update() override;

private:
    engine::Routine ChangeSpeed();
    engine::Routine Fire();
};
