/*
 * Runs a display character whose walker moves it, turns it around and triggers shots through its
 * soldier animator, while a separate component feeds a fixed speed to the media animator.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/AnimatorSpeed.h"
#include "combat/RandomAnimation.h"
#include "combat/SoldierAnimator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "tests/support/WorldFixture.h"

WORLD_TEST(Showcase, ACharacterWalksBackAndForthShootingEveryFifthOfASecond) {
    engine::GameObject* model = World().CreateGameObject("Soldier");
    auto* animator = model->AddComponent<media::Animator>();
    animator->AddLayer("Actions");
    auto* soldier = model->AddComponent<SoldierAnimator>();
    auto* walker = model->AddComponent<RandomAnimation>();
    // The references are set before the first frame, in which Start runs.
    walker->_animator = soldier;
    auto* speed = model->AddComponent<AnimatorSpeed>();
    speed->_animator = animator;
    speed->speed = 3.0f;

    StepFrames(1, 0.05f);  // Start: a speed of 1 or 2, negated at once
    const float s = walker->Speed();
    EXPECT_TRUE(s == -1.0f || s == -2.0f) << s;
    const float z0 = model->GetTransform()->Position().z;
    StepSeconds(1.0f, 0.05f);
    EXPECT_NEAR(model->GetTransform()->Position().z - z0, s * 1.0f, 1e-3f);
    // One second at a shot every 0.2 s gives five.
    EXPECT_EQ(animator->CountPlays(media::Animator::StringToHash("Shooting")), 5);
    StepSeconds(4.0f, 0.05f);
    // The steps add up to 0.05 + 1 + 4 = 5.05 s, just past the turn at 5 s.
    EXPECT_FLOAT_EQ(walker->Speed(), -s);  // turned after 5 s
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 3.0f);
}
