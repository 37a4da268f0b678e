#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "backend/BackendGameManager.h"
#include "boot/MatchScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "combat/FPSMouseLook.h"
#include "core/GameSettings.h"
#include "hud/RoomUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/TouchInput.h"

namespace {

using Axes = FPSMouseLook::RotationAxes;

// A yaw component on a root and a pitch component on its camera, as an avatar carries them in a
// match scene (whose shot resolver and aim assist the yaw asks every frame).
class Look : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        SettingsList::AddSettingsInitter();
        SceneList::AddMatchServices();
        scene = MatchScene::Build("Harbor");
        scene.Bridge->GetGameObject()->SetActive(false);  // no room to shake hands with
        engine::GameObject* root = engine::GameObject::Create("Avatar");
        engine::GameObject* camera = engine::GameObject::Create("Camera", root->GetTransform());
        camera->GetTransform()->SetLocalPosition({0, 1.6f, 0});
        yaw = root->AddComponent<FPSMouseLook>();
        pitch = camera->AddComponent<FPSMouseLook>();
        pitch->axes = Axes::MouseY;
        GameSettings::mouseSensitivity() = 1.0f;
    }
    // One frame with the look pad moved by (x, y).
    void LookBy(float x, float y) {
        torvex::test::MoveLookPad({x, y});
        StepFrames(1);
        torvex::test::MoveLookPad({0, 0});
    }
    MatchSceneObjects scene;
    FPSMouseLook* yaw = nullptr;
    FPSMouseLook* pitch = nullptr;
};

WORLD_TEST_F(Look, TurnsTheCameraWithTheEngineEulerOrder) {
    LookBy(90, 30);
    // Yaw 90 faces +x; a pitch of 30 (positive looks up) then raises the view.
    const glm::vec3 forward = pitch->GetTransform()->Forward();
    EXPECT_NEAR(forward.x, std::cos(glm::radians(30.0f)), 1e-5f);
    EXPECT_NEAR(forward.y, 0.5f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    EXPECT_NEAR(pitch->GetTransform()->LocalEulerAngles().x, 330.0f, 1e-3f);
    EXPECT_NEAR(yaw->GetTransform()->EulerAngles().y, 90.0f, 1e-3f);
}

WORLD_TEST_F(Look, ClampsPitchAndWrapsYaw) {
    struct Case {
        float angle, min, max, expected;
    };
    for (const Case c : {Case{370, -360, 360, 10}, Case{-370, -360, 360, -10}, Case{100, -60, 60, 60},
                         Case{-61, -60, 60, -60}, Case{725, -360, 360, 360}}) {
        EXPECT_FLOAT_EQ(FPSMouseLook::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    }
    LookBy(0, 100);
    EXPECT_FLOAT_EQ(pitch->rotationY, 60.0f);
    LookBy(0, -500);
    EXPECT_FLOAT_EQ(pitch->rotationY, -60.0f);
    yaw->rotationX = 350.0f;
    LookBy(20, 0);
    EXPECT_NEAR(yaw->rotationX, 10.0f, 1e-4f);
    EXPECT_NEAR(yaw->GetTransform()->EulerAngles().y, 10.0f, 1e-3f);
}

WORLD_TEST_F(Look, ResetAxisFacesASpawnRotationAndAReenabledPitchStartsLevel) {
    yaw->ResetAxis(engine::Transform::FromEuler({0, 90, 0}));
    LookBy(5, 0);
    EXPECT_NEAR(yaw->GetTransform()->EulerAngles().y, 95.0f, 1e-3f);
    LookBy(0, 20);
    pitch->SetEnabled(false);
    pitch->SetEnabled(true);
    EXPECT_EQ(pitch->rotationY, 0.0f);
    EXPECT_EQ(pitch->GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0));
}

WORLD_TEST_F(Look, SmoothRecoilRaisesThePitchByItsEasedKicks) {
    StepFrames(1);
    pitch->Recoil();
    EXPECT_TRUE(pitch->doingRecoil);
    StepFrames(10);
    EXPECT_FALSE(pitch->doingRecoil);
    // Kicks ease towards 0.15 by a quarter of the gap at 60 frames a second (factor 15 x dt),
    // until one reaches 0.1: 0.0375, 0.065625, 0.0867, 0.1025.
    EXPECT_NEAR(pitch->rotationY, 0.0375f + 0.065625f + 0.08671875f + 0.10253906f, 1e-5f);
    // A kick while one runs only restarts its value, which lengthens it.
    const float before = pitch->rotationY;
    pitch->Recoil();
    StepFrames(1);
    pitch->Recoil();
    StepFrames(10);
    EXPECT_NEAR(pitch->rotationY - before, 0.0375f + 0.065625f + (0.0375f + 0.065625f + 0.08671875f + 0.10253906f), 1e-5f);
}

WORLD_TEST_F(Look, OrbitApproachesThenFollowsAndEndsWhenTheTargetFallsAway) {
    engine::GameObject* followed = engine::GameObject::Create("Followed");
    followed->GetTransform()->SetPosition({10, 0, 10});
    auto* orbit = engine::GameObject::Create("Orbit")->AddComponent<FPSMouseLook>();
    orbit->axes = Axes::MouseOrbit;
    orbit->AssignTarget(followed->GetTransform());
    EXPECT_FALSE(orbit->reachedTarget);
    EXPECT_EQ(orbit->rotationY, 25.0f);
    StepSeconds(0.5f);
    ASSERT_TRUE(orbit->reachedTarget);
    // Five units behind the target, looking down at 25 degrees.
    EXPECT_NEAR(glm::distance(orbit->GetTransform()->Position(), followed->GetTransform()->Position()), 5.0f, 0.11f);
    followed->GetTransform()->SetPosition({10, -801, 10});
    StepFrames(1);
    EXPECT_EQ(orbit->target.Get(), nullptr);
    EXPECT_EQ(scene.Screen->IsButtonActive(RoomUI::kMinimap), false);
}

}  // namespace
