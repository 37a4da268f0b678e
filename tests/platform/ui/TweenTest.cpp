// Tweens over game time: easing, loops, kill, and alpha fades of widgets.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"
#include "tests/support/WorldFixture.h"

namespace {

using ui::Ease;

WORLD_TEST(Tweens, EasingCurvesRunFromZeroToOne) {
    for (Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InFlash, Ease::OutFlash}) {
        EXPECT_EQ(ui::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(ui::Evaluate(ease, 1.0f), 1.0f);
        // Times outside 0 to 1 are held at the nearer end, so a frame that overshoots cannot push
        // a value past its target.
        EXPECT_EQ(ui::Evaluate(ease, -2.0f), 0.0f);
        EXPECT_EQ(ui::Evaluate(ease, 3.0f), 1.0f);
        // Ten samples, none below the one before: these curves may be slow or fast, but do not
        // turn back.
        float previous = 0.0f;
        for (int i = 1; i <= 10; ++i) {
            const float v = ui::Evaluate(ease, static_cast<float>(i) / 10.0f);
            EXPECT_GE(v, previous);
            previous = v;
        }
    }
    EXPECT_FLOAT_EQ(ui::Evaluate(Ease::Linear, 0.25f), 0.25f);
    // In-flash holds near the start: after half the time less than a tenth of the way.
    EXPECT_LT(ui::Evaluate(Ease::InFlash, 0.5f), 0.1f);
    EXPECT_GT(ui::Evaluate(Ease::OutFlash, 0.5f), 0.9f);
}

WORLD_TEST(Tweens, ANumberMovesOverGameTimeAndEndsExactlyOnItsValue) {
    auto* object = engine::GameObject::Create("Target");
    ui::TweenPlayer& player = ui::TweenPlayer::On(*object);
    // Asking twice for the same object gives the same player, so Count covers the tweens started
    // through either call.
    EXPECT_EQ(&ui::TweenPlayer::On(*object), &player);
    float value = -1.0f;
    int done = 0;
    ui::TweenOptions options;
    options.onComplete = [&done] { ++done; };
    ui::TweenHandle handle = player.PlayFloat(10.0f, 20.0f, 1.0f, [&value](float v) { value = v; }, options);
    EXPECT_EQ(value, 10.0f) << "the start value is applied at once";
    // A quarter of the one-second run: 10 + 0.25 * 10 = 12.5.
    StepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(value, 12.5f);
    // Half speed: game time, not real time.
    engine::Time::SetTimeScale(0.5f);
    // Two frames of 0.25 s at half scale add 0.25 s of game time, which brings the tween to its
    // middle, 15.
    StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 15.0f);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_TRUE(handle.IsPlaying());
    StepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(value, 17.5f);
    // From 0.75 s these frames go past the end. The value is still exactly 20, the callback runs
    // once and the player drops the tween.
    StepFrames(2, 0.25f);
    EXPECT_EQ(value, 20.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(handle.IsPlaying());
    EXPECT_EQ(player.Count(), 0u);
}

WORLD_TEST(Tweens, LoopsRestartOrGoBackAndForthAndKillStopsThem) {
    auto* object = engine::GameObject::Create("Target");
    ui::TweenPlayer& player = ui::TweenPlayer::On(*object);
    std::vector<float> restart, yoyo;
    ui::TweenOptions twice;
    twice.loops = 2;
    player.PlayFloat(0.0f, 1.0f, 0.5f, [&restart](float v) { restart.push_back(v); }, twice);
    ui::TweenOptions forever;
    // A count of -1 repeats until the tween is killed.
    forever.loops = -1;
    forever.loopType = ui::LoopType::Yoyo;
    ui::TweenHandle endless = player.PlayFloat(0.0f, 1.0f, 0.5f, [&yoyo](float v) { yoyo.push_back(v); }, forever);
    StepFrames(5, 0.25f);
    // The first entry is the start value, applied at once. The loop ends at 0.5 s, where the
    // restarting tween already shows the 0 of its second loop; the 1 appears only at the final
    // end.
    EXPECT_EQ(restart, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.5f, 1.0f})) << "ends after its second loop";
    // Going back and forth, the turning point is 1 for both directions, so it does appear. Five
    // frames and the start value make six entries.
    EXPECT_EQ(yoyo, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f}));
    EXPECT_TRUE(endless.IsPlaying());
    endless.Kill();
    StepFrames(2, 0.25f);
    EXPECT_EQ(yoyo.size(), 6u) << "a killed tween stays where it was";
    EXPECT_FALSE(endless.IsPlaying());

    // Killed with complete, it takes its end value and completes.
    float value = 0.0f;
    bool done = false;
    ui::TweenOptions options;
    options.onComplete = [&done] { done = true; };
    ui::TweenHandle handle = player.PlayFloat(0.0f, 8.0f, 4.0f, [&value](float v) { value = v; }, options);
    StepFrames(1, 0.25f);
    // 0.25 s of 4 s is a sixteenth of the way, 8 / 16 = 0.5.
    EXPECT_FLOAT_EQ(value, 0.5f);
    handle.Kill(true);
    EXPECT_EQ(value, 8.0f);
    EXPECT_TRUE(done);
    // A tween ends with its object.
    float orphan = 0.0f;
    // Only the start value 0 is ever applied, because the object goes before the next frame. The
    // handle can still be asked afterwards and reports that nothing plays.
    ui::TweenHandle gone = player.PlayFloat(0.0f, 1.0f, 1.0f, [&orphan](float v) { orphan = v; });
    engine::World::Get().DestroyImmediate(object);
    StepFrames(2, 0.25f);
    EXPECT_EQ(orphan, 0.0f);
    EXPECT_FALSE(gone.IsPlaying());
}

WORLD_TEST(Tweens, AFadeTakesAWidgetsAlphaFromItsCurrentValueAndLeavesItsColour) {
    auto* text = engine::GameObject::Create("Line")->AddComponent<ui::Text>();
    text->SetColor({0.0f, 1.0f, 0.0f, 0.8f});
    ui::TweenOptions options;
    options.ease = Ease::InFlash;
    ui::FadeAlpha(*text, 0.0f, 5.0f, options);
    StepSeconds(2.5f, 0.25f);
    // Half the time is less than a tenth of the way on this curve, so from 0.8 the alpha has lost
    // less than 0.08 and is above 0.72.
    EXPECT_GT(text->Color().a, 0.7f) << "in-flash holds the alpha for most of the time";
    EXPECT_EQ(text->Color().g, 1.0f);
    StepSeconds(3.0f, 0.25f);
    EXPECT_EQ(text->Color().a, 0.0f);
    // Bad values play nothing.
    EXPECT_FALSE(ui::TweenPlayer::On(*text->GetGameObject())
                     .PlayFloat(0.0f, std::nanf(""), 1.0f, [](float) {})
                     .IsPlaying());
    // The refused call still returns a handle, one that is not playing, and leaves a message in
    // the log.
    EXPECT_EQ(Logs().CountContaining("not finite"), 1);
}

}  // namespace
