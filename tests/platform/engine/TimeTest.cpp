/*
 * Steps a world by chosen frame lengths and checks the engine clock, partly through a script's
 * callbacks and partly through the static Time readings. Clock counts its fixed steps and notes
 * the game time seen in Update and LateUpdate, so a test can compare what a script observed with
 * what Time reports after the frame. The last two tests need no script: they cover scaling, the
 * cap on a long frame and a wall clock that moves with the frames.
 */
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <vector>

using engine::GameObject;
using engine::Script;
using engine::Time;

namespace {

class Clock : public Script {
public:
    void FixedUpdate() override {
        ++fixedSteps;
        // Inside a fixed step deltaTime() has to read the step length, not the length of the frame
        // around it.
        fixedDeltas.push_back(Time::deltaTime());
    }
    void Update() override { updateTime = Time::time(); }
    void LateUpdate() override { lateTime = Time::time(); }
    int fixedSteps = 0;
    std::vector<float> fixedDeltas;
    float updateTime = -1;
    float lateTime = -1;
};

}  // namespace

WORLD_TEST(Time, FixedStepsRunAsOftenAsAccumulatedTimeNeeds) {
    Clock* clock = GameObject::Create("c")->AddComponent<Clock>();
    StepFrames(1, 0.01f);  // starts the script; no full fixed step yet
    EXPECT_EQ(clock->fixedSteps, 0);
    StepFrames(1, 0.05f);  // 0.06 s accumulated: three steps of 0.02
    EXPECT_EQ(clock->fixedSteps, 3);
    for (float d : clock->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
    // The three steps used up the 0.06 s, so 0.005 s is left, short of a 0.02 step. Fixed time
    // stays at 3 x 0.02 = 0.06.
    StepFrames(1, 0.005f);
    EXPECT_EQ(clock->fixedSteps, 3);
    EXPECT_FLOAT_EQ(Time::fixedTime(), 0.06f);
}

WORLD_TEST(Time, GameTimeIsConstantWithinAFrame) {
    Clock* clock = GameObject::Create("c")->AddComponent<Clock>();
    StepFrames(3, 0.25f);
    EXPECT_FLOAT_EQ(clock->updateTime, clock->lateTime);
    // The two fields would also be equal if neither callback had run, both being -1. Comparing
    // with the clock rules that out.
    EXPECT_FLOAT_EQ(clock->updateTime, Time::time());
    EXPECT_EQ(Time::frameCount(), 3);
}

WORLD_TEST(Time, TimeScaleAndMaximumDelta) {
    Time::SetTimeScale(0.5f);
    StepFrames(1, 0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(1.0f);
    StepFrames(1, 2.0f);  // a stall is simulated as at most a third of a second
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
    // The cap applies to deltaTime() alone: unscaled time takes the stall in full, 0.1 + 2.0 =
    // 2.1.
    EXPECT_NEAR(Time::unscaledTime(), 2.1f, 1e-5f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.1, 1e-5);
}

WORLD_TEST(Time, ManualWallClockFollowsFrames) {
    engine::DateTime start;
    start.utc = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    start.utcOffset = std::chrono::minutes(180);
    World().SetWallClock(std::make_unique<engine::ManualWallClock>(start));
    // Sixty default frames carry the clock on by one whole second, and the offset of 180 minutes
    // stays as it was set.
    StepFrames(60);
    EXPECT_EQ(World().WallClock().Now().UnixSeconds(), 1'700'000'001);
    EXPECT_EQ(World().WallClock().Now().utcOffset, std::chrono::minutes(180));
}
