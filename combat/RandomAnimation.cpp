/*
 * Moves the transform along its forward axis in Update, while two endless routines run beside it:
 * one reverses the speed, the other triggers the attack.
 */
#include "combat/RandomAnimation.h"

#include "combat/SoldierAnimator.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

void RandomAnimation::Start() {
    speed = static_cast<float>(engine::Random::Current()->Range(1, 3));
    waitSeconds = static_cast<float>(engine::Random::Current()->Range(2, 5));
    StartRoutine(ChangeSpeed());
    StartRoutine(Fire());
}

void RandomAnimation::Update() {
    engine::Transform* transform = GetTransform();
    transform->SetPosition(transform->Position() + transform->Forward() * engine::Time::deltaTime() * speed);
}

engine::Routine RandomAnimation::ChangeSpeed() {
    for (;;) {
        // Flipped before the first wait, so the walk starts out backwards; at speed 2 it covers 10
        // units each way.
        speed = -speed;
        co_await engine::WaitForSeconds(5.0f);
    }
}

engine::Routine RandomAnimation::Fire() {
    co_await engine::WaitForSeconds(0.2f);
    for (;;) {
        if (SoldierAnimator* animator = _animator.Get()) animator->StartAttackTrigger();
        co_await engine::WaitForSeconds(0.2f);
    }
}
