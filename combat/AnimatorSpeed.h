#pragma once
// Showcase scenes: drives an animator's "Speed" parameter every frame.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/Animator.h"

class AnimatorSpeed : public engine::Script {
public:
    engine::Ref<media::Animator> _animator;
    float speed = 0.0f;

    void Update() override {
        if (media::Animator* animator = _animator.Get()) animator->SetFloat("Speed", speed);
    }
};
