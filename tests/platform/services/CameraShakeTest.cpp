/*
 * Steps a camera shake frame by frame through a test world and compares the camera's transform
 * with values worked out by hand. The fixture gives each test one camera whose shake component has
 * already started. The tests then hand it requests, step 25 ms frames to a swing's peak or past
 * its end, and read the transform and the shake's own offsets. What a check sees depends on how
 * many frames have been stepped since the request.
 */
#include "platform/services/CameraShake.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::services::CameraShake;
using platform::services::ShakeKind;
using platform::services::ShakeRequest;

namespace {

// A frame of 25 ms and a swing of 100 ms: four frames a swing.
constexpr float kFrameTime = 0.025f;
constexpr float kNear = 1e-4f;

// The base request: two swings of four frames, so eight frames in all. At the first peak the
// offset is shakeAmount times distance, 1 x 0.5 = 0.5 on x, and the UI offset is that times
// uiModifier, 0.5 x 2 = 1.
ShakeRequest TwoSwings() {
    ShakeRequest r;
    r.kind = ShakeKind::LocalPosition;
    r.numberOfShakes = 2;
    r.shakeAmount = {1, 0, 0};
    r.distance = 0.5f;
    r.speed = 5.0f;
    r.decay = 0.5f;
    r.uiModifier = 2.0f;
    return r;
}

class Shakes : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        engine::GameObject* go = World().CreateGameObject("Camera");
        // Resting away from the origin shows whether the shake adds to the position or overwrites
        // it: y has to stay 1 while x swings.
        go->GetTransform()->SetLocalPosition({0, 1, 0});
        shake = go->AddComponent<CameraShake>();
        StepFrames(1, kFrameTime);  // started
    }
    glm::vec3 Position() const { return shake->GetTransform()->LocalPosition(); }
    CameraShake* shake = nullptr;
};

}  // namespace

WORLD_TEST_F(Shakes, SwingsOutAndBackSmallerEachTimeAndEndsAtRest) {
    shake->Shake(TwoSwings());
    EXPECT_TRUE(shake->IsShaking());
    StepFrames(2, kFrameTime);  // half the first swing: its peak, 1 x 0.5 m
    EXPECT_NEAR(Position().x, 0.5f, kNear);
    EXPECT_NEAR(Position().y, 1.0f, kNear);
    EXPECT_NEAR(shake->UiOffset().x, 1.0f, kNear);
    StepFrames(2, kFrameTime);
    EXPECT_NEAR(Position().x, 0.0f, kNear);
    StepFrames(2, kFrameTime);  // the second swing's peak: the other way, halved by the decay
    EXPECT_NEAR(Position().x, -0.25f, kNear);
    // The peak was frame 6 of 8, so the third frame here steps past the end.
    StepFrames(3, kFrameTime);
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_EQ(Position(), glm::vec3(0, 1, 0));  // exactly at rest
    EXPECT_EQ(shake->PositionOffset(), glm::vec3(0.0f));
    EXPECT_EQ(shake->UiOffset(), glm::vec3(0.0f));
}

WORLD_TEST_F(Shakes, TheCameraMatrixKindAlsoTurnsTheCamera) {
    ShakeRequest r = TwoSwings();
    r.kind = ShakeKind::CameraMatrix;
    r.rotationAmount = {0, 10, 0};
    shake->Shake(r);
    StepFrames(2, kFrameTime);
    // The turn reaches the full 10 degrees at the peak: distance halves the position offset but
    // not the rotation.
    EXPECT_NEAR(shake->GetTransform()->LocalEulerAngles().y, 10.0f, 1e-2f);
    EXPECT_NEAR(Position().x, 0.5f, kNear);
    StepFrames(8, kFrameTime);
    // glm::quat takes w first, so this is the identity rotation.
    EXPECT_EQ(shake->GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0));
    // The position kind leaves the rotation alone.
    r.kind = ShakeKind::LocalPosition;
    shake->Shake(r);
    StepFrames(2, kFrameTime);
    EXPECT_EQ(shake->GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0));
}

WORLD_TEST_F(Shakes, OtherMovementDuringAShakeIsKept) {
    shake->Shake(TwoSwings());
    StepFrames(2, kFrameTime);
    shake->GetTransform()->Translate({0, 0, 3});  // the camera follows its target meanwhile
    // The move came at the peak, with x offset by 0.5. Ending the shake has to take away that
    // offset alone; going back to a position saved at the start would lose the 3 on z.
    StepFrames(10, kFrameTime);
    EXPECT_NEAR(glm::length(Position() - glm::vec3(0, 1, 3)), 0.0f, kNear);
}

WORLD_TEST_F(Shakes, TimeScaleHoldsOnlyShakesThatAskForIt) {
    World().SetTimeScale(0.0f);
    ShakeRequest scaled = TwoSwings();
    shake->Shake(scaled);
    StepFrames(2, kFrameTime);
    EXPECT_NEAR(Position().x, 0.0f, kNear);  // frozen at its start
    // At time scale 0 the first shake makes no progress, so it is cancelled before the next one is
    // tried.
    shake->CancelShake();
    ShakeRequest unscaled = TwoSwings();
    unscaled.multiplyByTimeScale = false;
    shake->Shake(unscaled);
    StepFrames(2, kFrameTime);
    EXPECT_NEAR(Position().x, 0.5f, kNear);
}

WORLD_TEST_F(Shakes, RequestsAreRecordedInABoundedRingAndBadOnesDropped) {
    for (int32_t i = 1; i <= 40; ++i) {
        ShakeRequest r = TwoSwings();
        r.numberOfShakes = i;
        shake->Shake(r);
    }
    EXPECT_EQ(shake->ShakeCount(), 40);
    const auto records = shake->Recorded();
    ASSERT_EQ(records.size(), CameraShake::kRecordCapacity);
    // The oldest record left is request 9 and the newest is 40, so 32 are kept, while ShakeCount
    // goes on counting past the capacity.
    EXPECT_EQ(records.front().request.numberOfShakes, 9);
    EXPECT_EQ(records.back().request.numberOfShakes, 40);

    ShakeRequest bad = TwoSwings();
    // A zero speed and a NaN component are each refused with one log line and leave the count at
    // 40.
    bad.speed = 0.0f;
    shake->Shake(bad);
    bad = TwoSwings();
    bad.shakeAmount.y = NAN;
    shake->Shake(bad);
    EXPECT_EQ(shake->ShakeCount(), 40);
    EXPECT_EQ(Logs().CountContaining("Camera shake on 'Camera' dropped"), 2);
    // Disabling puts the camera at rest.
    StepFrames(2, kFrameTime);
    // No frame is stepped after this, so the call itself has to remove the offset.
    shake->SetEnabled(false);
    EXPECT_EQ(Position(), glm::vec3(0, 1, 0));
}
