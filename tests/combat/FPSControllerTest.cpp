/*
 * Drives the first-person character through whole frames of a small test level and checks where it
 * ends up, which state it reports and what it tells the rest of the game. Input comes in as a held
 * joystick and as request flags in GameSettings for jumping and crouching, which the controller
 * clears once it has dealt with them. Results are read from the feet position, the controller's
 * fields, the crosshair, the camera height and the recorded RPC_DamagePlayer calls. StartMoving
 * has to come first in each test, as it sets up the character that the other helpers use. The last
 * tests add a bomb and check the plant and defuse buttons.
 */
#include <cmath>
#include <cstdint>
#include <variant>

#include <gtest/gtest.h>

#include "combat/FPSController.h"
#include "combat/WeaponViewManager.h"
#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerKilldData.h"
#include "core/GameSettings.h"
#include "hud/CrossHair.h"
#include "hud/DefuseUI.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "tests/support/MovementWorld.h"
#include "tests/support/TouchInput.h"

using torvex::test::MovementWorld;

namespace {

// Speeds are read over whole frames of a walk already under way.
constexpr float kSpeedTolerance = 0.05f;

// Helpers to measure a walk, drop the character from a height and read the damage out of a
// recorded call.
class Movement : public MovementWorld {
protected:
    // Horizontal speed over the next second of the joystick held forward.
    float WalkSpeed() {
        Hold({0, 1}, 0.5f);  // the smoothed input settles
        torvex::test::HoldStick({0, 1});
        // The two positions are exactly one second apart, so the distance between them is the
        // speed in units per second.
        const glm::vec3 from = Feet();
        StepSeconds(1.0f);
        const glm::vec3 to = Feet();
        torvex::test::HoldStick({0, 0});
        // Height is left out, so a step up or down does not count as speed.
        return glm::length(glm::vec2(to.x - from.x, to.z - from.z));
    }
    // Lifts the character over the floor at x 40, z 40 and waits for it to land. The single frame
    // before the wait matters: the character was standing until now, and the landing condition
    // could otherwise hold before the fall has begun.
    void Drop(float height) {
        LocalAvatar().GetTransform()->SetPosition({40, height, 40});
        StepFrames(1);
        StepUntil([&] { return Mover().isGrounded && !Mover().falling; }, 600);
    }
    // Empty unless the call has three arguments and the second one carries no weapon record.
    // Comparing the result with a number therefore checks the shape of the call as well as the
    // amount.
    static std::optional<uint8_t> DamageByte(const PlayerNetworkCall& call) {
        if (call.Arguments.size() != 3 || !std::holds_alternative<std::monostate>(call.Arguments[1])) return std::nullopt;
        return std::get<uint8_t>(call.Arguments[2]);
    }
};

WORLD_TEST_F(Movement, WalksAndCrouchesAtTheWeaponLevelsSpeed) {
    StartMoving({0, 0, 0});
    EXPECT_FLOAT_EQ(Mover().WeaponSpeedModifier(), 1.0f);
    // 6.5 * 1.3 = 8.45 units per second.
    EXPECT_NEAR(WalkSpeed(), 6.5f * 1.3f, kSpeedTolerance);
    EXPECT_EQ(Mover().movementState, 0);
    EXPECT_TRUE(Mover().isMoving);
    EXPECT_NEAR(Mover().VelocityMagnitudeClamped(), 1.0f, 1e-6f);  // 8.45 x 0.125, at most 1
    EXPECT_EQ(Crosshair().State(), CrossHairStates::Standing);
    // Walking widens the crosshair by the speed times the weapon's multiplier.
    EXPECT_NEAR(Crosshair().MovementSpread(), 6.5f * 1.3f * kCrosshairMovementMultiplier, 0.2f);

    // The flag is a request to toggle, not a state: one frame takes it, changes the stance and
    // clears it.
    GameSettings::mobileCrouch() = true;
    StepFrames(1);
    EXPECT_TRUE(Mover().isCrouching);
    EXPECT_FALSE(GameSettings::mobileCrouch());
    EXPECT_NEAR(WalkSpeed(), 3.5f * 1.3f, kSpeedTolerance);
    EXPECT_EQ(Mover().movementState, static_cast<uint8_t>(PlayerMovementState::Crouch));
    EXPECT_EQ(Crosshair().State(), CrossHairStates::Crouch);
    // 3.5 * 1.3 = 4.55, and 4.55 * 0.125 is about 0.57, so the upper limit of 1 plays no part
    // here.
    EXPECT_NEAR(Mover().VelocityMagnitudeClamped(), 3.5f * 1.3f * 0.125f, 0.01f);
    StepSeconds(0.5f);  // standing still: no movement spread
    EXPECT_EQ(Crosshair().MovementSpread(), 0.0f);
    // The capsule and the camera went down by a third.
    EXPECT_NEAR(Capsule().Height(), 1.2f, 1e-5f);
    EXPECT_NEAR(FirstPersonView().LocalPosition().y, kEyeHeight / 1.5f, 0.011f);

    // With the default speeds walking never gives state 1, standing still neither.
    GameSettings::mobileCrouch() = true;
    StepSeconds(1.0f);
    EXPECT_FALSE(Mover().isCrouching);
    EXPECT_EQ(Mover().movementState, 0);
    EXPECT_NEAR(FirstPersonView().LocalPosition().y, kEyeHeight, 0.011f);
}

WORLD_TEST_F(Movement, TheWeaponRigBobsOnlyWhileTheCharacterWalks) {
    StartMoving({0, 0, 0});
    WeaponViewManager* rig = WeaponViewManager::TryInstance();
    ASSERT_NE(rig, nullptr);
    StepSeconds(0.5f);
    EXPECT_EQ(rig->WalkingTimer(), 0.0f);  // standing: idle bobbing only
    Hold({0, 1}, 0.5f);
    EXPECT_GT(rig->WalkingTimer(), 0.0f);
}

WORLD_TEST_F(Movement, CannotWalkBeforeTheFirstWeaponSwitch) {
    StartMoving({0, 0, 0}, PlayerTeam::BlueTeam, false);
    // The modifier stays 0 until a weapon has been switched to, and it scales the walking speed,
    // so the joystick has no effect.
    EXPECT_EQ(Mover().WeaponSpeedModifier(), 0.0f);
    EXPECT_NEAR(WalkSpeed(), 0.0f, 1e-3f);
    EXPECT_FALSE(Mover().isMoving);
}

WORLD_TEST_F(Movement, JumpsToTheHeightOfItsJumpSpeedAndLands) {
    StartMoving({0, 0, 0});
    // A jump starts from the ground, so the character first gets two frames to settle on it.
    StepFrames(2);
    ASSERT_TRUE(Mover().isGrounded);
    GameSettings::mobileJumping() = true;
    float peak = 0.0f;
    bool wasInAir = false;
    for (int i = 0; i < 120; ++i) {
        StepFrames(1);
        peak = std::max(peak, Feet().y);
        if (Mover().movementState == static_cast<uint8_t>(PlayerMovementState::InAir)) {
            wasInAir = true;
            EXPECT_EQ(Crosshair().State(), CrossHairStates::InAir);
        }
        // The character may still count as grounded in the first frames, so only a landing after a
        // frame in the air ends the loop.
        if (wasInAir && Mover().isGrounded) break;
    }
    EXPECT_FALSE(GameSettings::mobileJumping());
    EXPECT_TRUE(wasInAir);
    // v * v / (2 g) = 64 / 40, less a frame of stepping.
    EXPECT_NEAR(peak, 1.6f, 0.15f);
    EXPECT_TRUE(Mover().isGrounded);
    // Landing from 1.6 deals nothing.
    EXPECT_TRUE(LocalCalls().CallsOf("RPC_DamagePlayer").empty());
}

WORLD_TEST_F(Movement, ACrouchAskedInTheAirIsAppliedOnLanding) {
    StartMoving({0, 0, 0});
    StepFrames(2);
    GameSettings::mobileJumping() = true;
    StepFrames(5);
    ASSERT_FALSE(Mover().isGrounded);
    GameSettings::mobileCrouch() = true;
    // The request has to stay pending through these frames: neither applied in the air nor
    // dropped.
    StepFrames(10);
    EXPECT_FALSE(Mover().isCrouching);
    EXPECT_TRUE(GameSettings::mobileCrouch());
    StepUntil([&] { return Mover().isCrouching; }, 120);
    EXPECT_TRUE(Mover().isGrounded);
    EXPECT_FALSE(GameSettings::mobileCrouch());
}

WORLD_TEST_F(Movement, DeadItSlowsToAStopAndKeepsItsCrouchForTheNextLife) {
    StartMoving({0, 0, 0});
    GameSettings::mobileCrouch() = true;
    StepFrames(1);
    torvex::test::HoldStick({0, 1});
    StepSeconds(0.5f);
    Crosshair().ChangeCrossHairState(CrossHairStates::InAir);  // a mark the dead frames must leave alone
    LocalAvatar().SetPlayerKilled(true);
    // Handling this event sets the crouch request again, since the character died crouched. The
    // request waits through the dead frames for the next life.
    EventManager::Send(EventPlayerKilled::Create(
        PlayerKilldData(2, PlayerTeam::RedTeam, kLocalId, PlayerTeam::BlueTeam, -1, kPistol, 3)));
    EXPECT_TRUE(GameSettings::mobileCrouch());
    // Taken before any dead frame has run, as the speed to compare with.
    const float speed = glm::length(Capsule().Velocity());
    StepSeconds(1.0f);
    EXPECT_LT(glm::length(Capsule().Velocity()), speed * 0.5f);  // eases to a stop despite the joystick
    EXPECT_EQ(Mover().movementState, static_cast<uint8_t>(PlayerMovementState::Crouch));
    EXPECT_EQ(Crosshair().State(), CrossHairStates::InAir);
    // Respawned, the first grounded frame toggles the still-crouched character back up.
    torvex::test::HoldStick({0, 0});
    LocalAvatar().SetPlayerKilled(false);
    // The waiting request is a toggle, so it makes the crouched character stand.
    StepFrames(1);
    EXPECT_FALSE(Mover().isCrouching);
}

WORLD_TEST_F(Movement, FallDamageFollowsTheFallHeight) {
    StartMoving({0, 0, 0});
    struct Case {
        float height;
        // Empty means that no damage call at all is expected.
        std::optional<uint8_t> damage;
    };
    // Heights of the feet above the floor; the damage is three per whole unit, 101 from 34 on.
    for (const Case c : {Case{10.0f, std::nullopt}, Case{10.5f, 30}, Case{33.9f, 99}, Case{34.5f, 101}}) {
        SCOPED_TRACE(c.height);
        // Removes the call of the previous fall, so the count below belongs to this one.
        LocalCalls().ClearCalls();
        LocalAvatar().Stats()->Health = PlayerStats::kFullHealth;  // each fall on a fresh body
        Drop(c.height + 0.005f);
        const auto calls = LocalCalls().CallsOf("RPC_DamagePlayer");
        if (!c.damage) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        // 10.5 has 10 whole units, so 10 * 3 = 30; 33.9 has 33, so 99. From 34 on the value is
        // fixed at 101, where three per unit would give 102.
        EXPECT_EQ(DamageByte(calls.front()), c.damage);  // no weapon record: the byte is the damage
        // The falling player is named as the source of its own damage.
        EXPECT_EQ(std::get<int32_t>(calls.front().Arguments[0]), kLocalId);
        // The landing rolls the camera, which then eases back.
        EXPECT_GT(Mover().firstPersonViewRotation.z, 5.0f);
    }
}

WORLD_TEST_F(Movement, ClimbsTheLadderOntoTheWall) {
    StartMoving({-20, 0, -2});
    bool climbed = false;
    torvex::test::HoldStick({0, 1});
    // Ends just below the top of the wall, or after 300 frames if the climb does not get there.
    for (int i = 0; i < 300 && Feet().y < 3.9f; ++i) {
        StepFrames(1);
        // Remembered because the character has left the ladder by the time the checks run.
        if (Mover().movementState == static_cast<uint8_t>(PlayerMovementState::OnLadder)) climbed = true;
    }
    // The joystick is still held here, which carries the character over the edge onto the wall.
    StepSeconds(0.5f);
    torvex::test::HoldStick({0, 0});
    StepSeconds(0.5f);
    EXPECT_TRUE(climbed);
    // On top of the 4-high wall, off the ladder and standing.
    EXPECT_NEAR(Feet().y, 4.0f, 0.02f);
    EXPECT_TRUE(Mover().isGrounded);
    EXPECT_EQ(Mover().currentLadder.Get(), nullptr);
    EXPECT_EQ(Crosshair().State(), CrossHairStates::Standing);
}

// Puts the character on a ladder high above the floor, lets go and checks that the fall counts
// from the point of release.
WORLD_TEST_F(Movement, AFallOffALadderIsMeasuredFromItsLastLadderFrame) {
    StartMoving({0, 0, 0});
    engine::GameObject* ladder = engine::GameObject::Create("TallLadder");
    ladder->GetTransform()->SetPosition({40, 10, 38});
    LocalAvatar().GetTransform()->SetPosition({40, 15.5f, 40});
    // Assigned directly, so no ladder trigger has to be walked into.
    Mover().AssignLadder(ladder->GetTransform());
    StepFrames(10);  // hanging on: no gravity
    EXPECT_NEAR(Feet().y, 15.5f, 1e-3f);
    // On the ladder the start of the fall follows the feet, so it is 15.5 at the moment of
    // release.
    EXPECT_FLOAT_EQ(Mover().fallStartLevel, Feet().y);
    Mover().RemoveLadder(ladder->GetTransform());
    StepUntil([&] { return Mover().isGrounded && !Mover().falling; }, 600);
    const auto calls = LocalCalls().CallsOf("RPC_DamagePlayer");
    ASSERT_EQ(calls.size(), 1u);
    // 15.5 has 15 whole units, and 15 * 3 = 45.
    EXPECT_EQ(DamageByte(calls.front()), 45);  // 15 whole units
}

WORLD_TEST_F(Movement, ClimbsDownWhenLookingDown) {
    StartMoving({-20, 0, -1.2f});
    torvex::test::HoldStick({0, 1});
    StepSeconds(0.3f);
    const float high = Feet().y;
    ASSERT_GT(high, 0.5f);
    EXPECT_EQ(Crosshair().State(), CrossHairStates::Climbing);
    // The joystick stays forward; only the view changes, and that alone turns the climb into a
    // descent.
    LocalCamera().SetLocalEulerAngles({60, 0, 0});  // pitch down: forward y about -0.87
    StepSeconds(0.2f);
    EXPECT_LT(Feet().y, high);
}

WORLD_TEST_F(Movement, StaysCrouchedUnderALowCeiling) {
    StartMoving({15, 0, 0});
    GameSettings::mobileCrouch() = true;
    StepFrames(1);
    ASSERT_TRUE(Mover().isCrouching);
    // At the crouched speed of 4.55, 0.9 seconds cover about 4 units, from x 15 to about 19. The
    // two checks below make sure that this is under the slab.
    Hold({1, 0}, 0.9f);  // under the slab, which stands 1.6 over the floor
    ASSERT_GT(Feet().x, 18.5f);
    ASSERT_LT(Feet().x, 21.5f);
    GameSettings::mobileCrouch() = true;
    StepFrames(2);
    // The crouched capsule is 1.2 high and fits under 1.6; the standing one is 1.8 and does not.
    EXPECT_TRUE(Mover().isCrouching);
    // The refused request is used up all the same, so the character does not stand up by itself
    // once it is out.
    EXPECT_FALSE(GameSettings::mobileCrouch());
    const float y = Feet().y;
    GameSettings::mobileJumping() = true;
    StepFrames(10);
    EXPECT_TRUE(Mover().isCrouching);
    EXPECT_NEAR(Feet().y, y, 1e-3f);  // neither jumped nor stood up
    EXPECT_FALSE(Mover().CanGetUp());
    // Out in the open it stands.
    Hold({1, 0}, 1.0f);
    EXPECT_TRUE(Mover().CanGetUp());
    // A new request is needed, since the one made under the slab is gone.
    GameSettings::mobileCrouch() = true;
    StepFrames(1);
    EXPECT_FALSE(Mover().isCrouching);
}

WORLD_TEST_F(Movement, WaterSetsGravityAndJumpSpeedAndLeavingRestoresTheStandardOnes) {
    StartMoving({0, 0, 12});
    // These values differ from both the water's and the standard ones, so the checks after leaving
    // can tell a return to the standard from a return to what was set before.
    Mover().gravity = 30.0f;  // whatever the template set
    Mover().jumpSpeed = 9.0f;
    Hold({0, 1}, 1.2f);
    EXPECT_GT(Feet().z, 17.0f);
    EXPECT_FLOAT_EQ(Mover().gravity, 4.5f);
    EXPECT_FLOAT_EQ(Mover().jumpSpeed, 5.0f);
    Hold({0, 1}, 1.5f);
    EXPECT_GT(Feet().z, 23.5f);
    EXPECT_FLOAT_EQ(Mover().gravity, 20.0f);
    EXPECT_FLOAT_EQ(Mover().jumpSpeed, 8.0f);
}

// Adds a bomb in the level, the match's bomb state and access to the two buttons.
class BombButtons : public Movement {
protected:
    // Starts the character at z -24.5, facing a bomb at z -20 that can be walked through. The bomb
    // object is there in every case, even with planted false, so the flags and the team decide
    // which button shows.
    void Enter(PlayerTeam team, bool planted, int32_t bombOwner) {
        StartMoving({0, 0, -24.5f}, team);
        m_buttons = DefuseUI::Instance();
        engine::GameObject* bomb = engine::GameObject::Create("PlantedBomb");
        bomb->SetTag("C4");
        bomb->GetTransform()->SetPosition({0, 0.5f, -20});
        auto* box = bomb->AddComponent<physics::BoxCollider>();
        box->SetIsTrigger(true);
        GameSettings::C4_Planted() = planted;
        GameSettings::SetC4_Owner(bombOwner);
    }
    std::optional<bool> Shown(int32_t button) { return Scene().Screen->IsButtonActive(button); }
    DefuseUI& Buttons() { return *m_buttons.Get(); }

private:
    engine::Ref<DefuseUI> m_buttons;
};

WORLD_TEST_F(BombButtons, ARedCarrierSeesPlantOnASiteAndLeavingReleasesIt) {
    Enter(PlayerTeam::RedTeam, false, kLocalId);
    Hold({0, 1}, 0.6f);  // onto site A
    EXPECT_EQ(Shown(RoomUI::kPlantButton), true);
    EXPECT_TRUE(Mover().PlantButtonVisible());
    // Held down and not released by the test, so IsPlanting can only turn false below through
    // leaving the site.
    Buttons().Click_PlantButton(true);
    Hold({0, 1}, 1.0f);  // off the far side
    EXPECT_EQ(Shown(RoomUI::kPlantButton), false);
    EXPECT_FALSE(Buttons().IsPlanting());
    EXPECT_FALSE(Mover().PlantButtonVisible());
}

WORLD_TEST_F(BombButtons, OnlyTheRightTeamAndStateShowAButton) {
    struct Case {
        PlayerTeam team;
        bool planted;
        int32_t owner;
    };
    // Blue never plants, a Red player without the bomb neither, nor anyone once it is planted.
    for (const Case c : {Case{PlayerTeam::BlueTeam, false, kLocalId}, Case{PlayerTeam::RedTeam, false, 7},
                         Case{PlayerTeam::RedTeam, true, kLocalId}}) {
        // A fresh world for each case, so no button or bomb state carries over from the one
        // before.
        RestartWorld();
        Enter(c.team, c.planted, c.owner);
        Hold({0, 1}, 0.6f);
        EXPECT_EQ(Shown(RoomUI::kPlantButton), false) << "never shown";
        // A planted bomb shows defuse to Blue only.
        const bool defuse = c.team == PlayerTeam::BlueTeam && c.planted;
        // No case here pairs Blue with a planted bomb, so false is expected each time; the next
        // test covers that pair.
        EXPECT_EQ(Mover().DefuseButtonVisible(), defuse);
    }
}

WORLD_TEST_F(BombButtons, ABluePlayerOnThePlantedBombSeesDefuseUntilWalkingOff) {
    // With the bomb planted there is no carrier, hence the owner -1.
    Enter(PlayerTeam::BlueTeam, true, -1);
    Hold({0, 1}, 0.6f);
    EXPECT_EQ(Shown(RoomUI::kDefuseButton), true);
    Buttons().Click_DefuseButton(true);
    // Walking off has to do three things at once: hide the button, release the press and take away
    // the progress display.
    Hold({0, 1}, 1.0f);
    EXPECT_EQ(Shown(RoomUI::kDefuseButton), false);
    EXPECT_FALSE(Buttons().IsDefusePressed());
    EXPECT_FALSE(Buttons().DefuseProgressVisible());
}

}  // namespace
