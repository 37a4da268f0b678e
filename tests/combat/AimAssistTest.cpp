#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <gtest/gtest.h>

#include "combat/AimAssistManager.h"
#include "combat/AimAssistSettings.h"
#include "combat/AimAssistTarget.h"
#include "combat/BodyProfile.h"
#include "combat/FPSMouseLook.h"
#include "core/GameSettings.h"
#include "hud/CrossHair.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/SkinnedMeshRenderer.h"
#include "tests/support/MovementWorld.h"

using torvex::test::MovementWorld;

namespace {

// The local player stands at the origin facing +z, its camera at eye height, with the yaw look
// component on its root. Enemies get an aim-assist target aimed at their torso.
class AimAssist : public MovementWorld {
protected:
    void StartAiming(float amount, float targetSize = 1.0f) {
        StartMoving({0, 0, 0});
        settings = std::make_shared<AimAssistSettings>();
        settings->SetAmount(amount);
        settings->_targetSize = targetSize;
        settings->_targetInvalidTime = 0.5f;
        yaw = LocalAvatar().GetGameObject()->AddComponent<FPSMouseLook>();
        yaw->AimAssistSettings = settings;
        GameSettings::mouseSensitivity() = 0.0f;  // the view turns only by the pull
    }
    struct Character {
        Target body;
        AimAssistTarget* aim = nullptr;
    };
    Character Add(int32_t id, PlayerTeam team, glm::vec3 feet) {
        Character c{AddTarget(id, team, feet), nullptr};
        c.aim = c.body.Avatar->GetGameObject()->AddComponent<AimAssistTarget>();
        c.aim->PlayerID = id;
        c.aim->_team = team;
        c.aim->_transform = c.body.Torso->GetTransform();
        c.aim->_targetMeshRenderer = c.body.Torso->GetGameObject()->AddComponent<media::SkinnedMeshRenderer>();
        for (ObjectProfile* part : {c.body.Head, c.body.Torso, c.body.Limbs}) part->GetBodyProfile()->SetAimAssistTarget(c.aim);
        StepFrames(1);  // registered at the end of its first frame
        return c;
    }
    void Move(const Character& c, glm::vec3 feet) { c.body.Avatar->GetTransform()->SetPosition(feet); }

    std::shared_ptr<AimAssistSettings> settings;
    FPSMouseLook* yaw = nullptr;
};

WORLD_TEST_F(AimAssist, ExaminesOneVisibleEnemyPerFrameInTurnAndKeepsTheSightingsWithNoPull) {
    StartAiming(0.0f);
    const Character a = Add(2, PlayerTeam::RedTeam, {-4, 0, 12});
    const Character b = Add(3, PlayerTeam::RedTeam, {4, 0, 12});
    const Character c = Add(4, PlayerTeam::RedTeam, {8, 0, 12});
    const Character friendly = Add(5, PlayerTeam::BlueTeam, {2, 0, 12});
    const Character hidden = Add(6, PlayerTeam::RedTeam, {-8, 0, 12});
    const Character dead = Add(7, PlayerTeam::RedTeam, {-10, 0, 12});
    hidden.aim->_targetMeshRenderer->SetOnScreen(false);
    dead.aim->ChangeDead(true);
    std::vector<AimAssistTarget*> examined;
    for (int i = 0; i < 6; ++i) {
        StepFrames(1);
        examined.push_back(yaw->LastCandidate());
    }
    EXPECT_EQ(examined, (std::vector<AimAssistTarget*>{a.aim, b.aim, c.aim, a.aim, b.aim, c.aim}));
    for (const Character* seen : {&a, &b, &c}) EXPECT_TRUE(seen->aim->CanWeAim());
    EXPECT_FALSE(hidden.aim->CanWeAim());
    EXPECT_FALSE(dead.aim->CanWeAim());
    EXPECT_FALSE(friendly.aim->CanWeAim());
    // With the amount 0 nothing is held and the view doesn't turn.
    EXPECT_EQ(yaw->HeldTarget(), nullptr);
    EXPECT_EQ(yaw->rotationX, 0.0f);
    // The minimap hears of a sighting; the read that finds nothing new clears the need.
    EXPECT_TRUE(a.aim->IsDirty);
    EXPECT_TRUE(a.aim->MinimapVisibility());
    EXPECT_TRUE(a.aim->MinimapVisibility());
    EXPECT_FALSE(a.aim->IsDirty);
    EXPECT_FALSE(hidden.aim->MinimapVisibility());
}

WORLD_TEST_F(AimAssist, NoCandidateComesOutWhenNoEnemyIsOnScreen) {
    StartAiming(1.0f);
    const Character a = Add(2, PlayerTeam::RedTeam, {3, 0, 12});
    a.aim->_targetMeshRenderer->SetOnScreen(false);
    StepFrames(3);
    EXPECT_EQ(yaw->LastCandidate(), nullptr);
    EXPECT_EQ(yaw->HeldTarget(), nullptr);
    EXPECT_EQ(AimAssistManager::Instance()->AimAssistTargets.size(), 1u);
    // A target disabled and enabled again stays out of the registry.
    a.aim->SetEnabled(false);
    a.aim->SetEnabled(true);
    StepFrames(2);
    EXPECT_TRUE(AimAssistManager::Instance()->AimAssistTargets.empty());
}

WORLD_TEST_F(AimAssist, TheEnemyUnderTheCrosshairIsHeldWhateverTheCone) {
    StartAiming(1.0f, 0.0001f);  // a cone too narrow for anything
    const Character aimedAt = Add(2, PlayerTeam::RedTeam, {0, 0, 10});  // head on the crosshair
    const Character aside = Add(3, PlayerTeam::RedTeam, {3, 0, 10});
    StepFrames(3);
    EXPECT_EQ(yaw->HeldTarget(), aimedAt.aim);
    EXPECT_EQ(Crosshair().ImageState(), CrossHairImageStates::Enemy);
    // Dead, it is dropped; the one aside is outside the cone and never taken.
    aimedAt.aim->ChangeDead(true);
    Move(aimedAt, {0, 0, 40});
    StepFrames(4);
    EXPECT_EQ(yaw->HeldTarget(), nullptr);
    EXPECT_TRUE(aside.aim->CanWeAim());
}

WORLD_TEST_F(AimAssist, PullFollowsTheTargetsMotionFromTheSecondFrameOn) {
    StartAiming(0.5f, 2.0f);
    settings->_gravityFactor = {0.8f, 1.0f};
    const Character a = Add(2, PlayerTeam::RedTeam, {0.4f, 0, 10});
    glm::vec3 feet(0.4f, 0, 10);
    // Frame one takes it while it already moves: no pull yet.
    feet.x += 0.05f;
    Move(a, feet);
    StepFrames(1);
    ASSERT_EQ(yaw->HeldTarget(), a.aim);
    EXPECT_EQ(yaw->AimAssistAddition(), glm::vec2(0.0f));
    EXPECT_EQ(yaw->rotationX, 0.0f);
    const auto toTarget = [&] { return a.aim->_transform->Position() - yaw->GetTransform()->Position(); };
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 before = toTarget();
        const glm::vec3 forward = yaw->GetTransform()->Forward();
        feet.x += 0.05f;
        Move(a, feet);
        StepFrames(1);
        // A share of the target's turn: factor x (1 - its angle's share of the cone) x amount.
        const glm::vec3 after = toTarget();
        const float cone = glm::degrees(std::atan(settings->_targetSize / glm::length(after)));
        const float share = glm::degrees(std::acos(glm::dot(glm::normalize(after), forward))) / cone;
        ASSERT_LT(share, 1.0f) << i;
        const float turn = glm::degrees(std::atan2(after.x, after.z) - std::atan2(before.x, before.z));
        const float expected = turn * 0.8f * (1.0f - share) * 0.5f;
        EXPECT_GT(expected, 0.0f) << i;  // turns right with it
        // Within the slight tilt of the sight line, which the yaw-only turn here leaves out.
        EXPECT_NEAR(yaw->AimAssistAddition().x, expected, 0.02f * expected) << i;
    }
    EXPECT_GT(yaw->rotationX, 0.0f);
    EXPECT_GT(yaw->GetTransform()->Forward().x, 0.0f);
}

WORLD_TEST_F(AimAssist, TheLineOfSightEndsOnACharactersBodyOrIsBlocked) {
    StartAiming(1.0f, 2.0f);
    const Character behindWall = Add(2, PlayerTeam::RedTeam, {-3, 0, 12});
    AddWall({-1.5f, 1, 6}, {1, 3, 0.2f}, std::nullopt);
    const Character front = Add(3, PlayerTeam::BlueTeam, {1.5f, 0, 6});
    const Character behindFriend = Add(4, PlayerTeam::RedTeam, {3, 0, 12});
    StepFrames(4);
    EXPECT_FALSE(behindWall.aim->CanWeAim());
    // Seen through the team mate's body, since the sight ends on a character.
    EXPECT_TRUE(behindFriend.aim->CanWeAim());
    EXPECT_NE(yaw->HeldTarget(), behindWall.aim);
    (void)front;
}

WORLD_TEST_F(AimAssist, AHeldTargetOutOfTheConeAddsNothingAndIsDroppedWhenUnseenTooLong) {
    StartAiming(1.0f, 2.0f);
    const Character a = Add(2, PlayerTeam::RedTeam, {0.4f, 0, 10});
    StepFrames(2);
    ASSERT_EQ(yaw->HeldTarget(), a.aim);
    Move(a, {6, 0, 10});  // in sight, far outside the cone
    StepSeconds(0.4f);
    EXPECT_EQ(yaw->HeldTarget(), a.aim);
    EXPECT_EQ(yaw->AimAssistAddition(), glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(yaw->AngleToCurrentTarget(), 1.0f);
    StepSeconds(0.2f);
    EXPECT_EQ(yaw->HeldTarget(), nullptr);
    EXPECT_EQ(yaw->rotationX, 0.0f);
}

WORLD_TEST_F(AimAssist, TheCrosshairColourFollowsWhatIsUnderIt) {
    StartAiming(0.0f);
    const Character mate = Add(2, PlayerTeam::BlueTeam, {0, 0, 10});
    StepFrames(2);
    EXPECT_EQ(Crosshair().ImageState(), CrossHairImageStates::Friend);
    Move(mate, {0, 0, 60});
    AddWall({0, 1.5f, 8}, {2, 3, 0.2f}, EnvironmentProfile{});
    StepFrames(2);
    EXPECT_EQ(Crosshair().ImageState(), CrossHairImageStates::Normal);
}

}  // namespace
