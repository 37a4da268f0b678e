// The crosshair as the match screen draws it: arm spread, colours and the hit and kill indicators;
// and the aim and training controls of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/EventManager.h"
#include "core/events/EventAimChange.h"
#include "hud/CrossHair.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widgets.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/CombatTargets.h"

using torvex::test::BusRecorder;

namespace {

// Colours a glide has carried all but a rounding error of the way.
bool Near(const glm::vec4& a, const glm::vec4& b) {
    // Compares all four channels, alpha included. A glide that covers a fraction of the remaining
    // way each frame need not land exactly on its target, so exact equality would be too strict.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > 1e-4f) return false;
    }
    return true;
}

class MatchScreen : public torvex::test::CombatTargets {
protected:
    engine::GameObject* Widget(const char* path) {
        // The path is reported when the widget is missing, since a caller such as Arm uses the
        // result straight away.
        engine::GameObject* found = ui::Widgets::Find(Scene().Screen->GetGameObject(), path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    ui::Image* Arm(const char* name) {
        return Widget((std::string("HUD/CrossHair/Arms/") + name).c_str())->GetComponent<ui::Image>();
    }
    // The local player's rifle shot from 5 units in front of the target's torso.
    void ShootTorso(const Target& target) {
        // The shot starts 5 units back along z at torso height and flies along +z, so it meets the
        // target squarely whatever its x position.
        const glm::vec3 origin = target.Feet + glm::vec3(0.0f, kTorsoHeight, -5.0f);
        SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, kRifle), origin, {{0.0f, 0.0f, 1.0f}}, true);
        // Two frames pass, so callers find the damage and the hit feedback already applied, and
        // any indicator hold has already run for that long.
        StepFrames(2);
    }
    static void SendKill(int32_t killer, int32_t victim) {
        EventManager::Send(EventPlayerKilled::Create(
            PlayerKilldData(killer, PlayerTeam::BlueTeam, victim, PlayerTeam::RedTeam, 0, 0, 0)));
    }
};

}  // namespace

WORLD_TEST_F(MatchScreen, TheArmsStandAtTheStatesSizeWithTheSpreadsAndInTheAirWithoutTheMovementOne) {
    StartMatch();
    CrossHair& crossHair = Crosshair();
    // The last argument chooses the spread: true sets the movement spread, false works on the
    // firing spread. Here 80 is cut to 50.
    crossHair.ChangeCrossHairSize(80.0f, false, 0.0f, true);  // the movement spread is capped
    EXPECT_FLOAT_EQ(crossHair.MovementSpread(), 50.0f);
    // The movement spread is replaced, not added to: 20 after 50 leaves 20. For the firing spread,
    // true as the second argument replaces the value in the same way, so it becomes 4.
    crossHair.ChangeCrossHairSize(20.0f, false, 0.0f, true);
    crossHair.ChangeCrossHairSize(4.0f, true, 0.0f, false);
    struct Case {
        CrossHairStates state;
        float size;
    };
    // Target size is the state's base plus the firing spread of 4 plus the movement spread of 20:
    // 54 standing, 34 crouched, 69 climbing. In the air the movement part is left out, giving 64.
    // The value 7 gets the standing size. InAir comes last because the checks after the loop start
    // from that state.
    for (const Case& c : {Case{static_cast<CrossHairStates>(7), 30.0f + 4.0f + 20.0f}, Case{CrossHairStates::Standing, 30.0f + 4.0f + 20.0f},
                          Case{CrossHairStates::Crouch, 10.0f + 4.0f + 20.0f}, Case{CrossHairStates::Climbing, 45.0f + 4.0f + 20.0f},
                          Case{CrossHairStates::InAir, 60.0f + 4.0f}}) {
        crossHair.ChangeCrossHairState(c.state);
        EXPECT_FLOAT_EQ(crossHair.TargetSize(), c.size) << static_cast<int>(c.state);
    }
    // The second form changes the state only from the one named.
    crossHair.ChangeCrossHairState(CrossHairStates::Crouch, CrossHairStates::Standing);
    // The state was InAir, not Standing, so the conditional change had to be ignored.
    EXPECT_EQ(crossHair.State(), CrossHairStates::InAir);
    crossHair.ChangeCrossHairState(CrossHairStates::Crouch, CrossHairStates::InAir);
    EXPECT_EQ(crossHair.State(), CrossHairStates::Crouch);

    // Without firing spread the arms stand still, each along its own up direction.
    crossHair.ChangeCrossHairSize(0.0f, true, 0.0f, false);
    StepFrames(1);
    EXPECT_NEAR(Arm("Up")->GetTransform()->LocalPosition().y, 30.0f, 1e-4f);
    EXPECT_NEAR(Arm("Right")->GetTransform()->LocalPosition().x, 30.0f, 1e-4f);
    EXPECT_NEAR(Arm("Down")->GetTransform()->LocalPosition().y, -30.0f, 1e-4f);
    EXPECT_NEAR(Arm("Left")->GetTransform()->LocalPosition().x, -30.0f, 1e-4f);

    // Aiming takes the aiming set of base sizes; ending it the normal set.
    crossHair.Aim_CrouchSize = 4.0f;
    crossHair.ChangeAiming(true);
    EXPECT_FLOAT_EQ(crossHair.TargetSize(), 4.0f + 20.0f);
    crossHair.ChangeAiming(false);
    EXPECT_FLOAT_EQ(crossHair.TargetSize(), 10.0f + 20.0f);
}

WORLD_TEST_F(MatchScreen, TheFiringSpreadDecaysSlowlyDuringItsDelayAndIsCappedOnlyAfterwards) {
    StartMatch();
    CrossHair& crossHair = Crosshair();
    // Firing spreads add up when the second argument is false: 30 + 5 = 35, above ExtraSizeMax.
    // The 3 s of the second call don't replace the 0.5 s already running.
    crossHair.ChangeCrossHairSize(30.0f, false, 0.5f, false);
    crossHair.ChangeCrossHairSize(5.0f, false, 3.0f, false);  // the running delay is kept
    EXPECT_FLOAT_EQ(crossHair.ExtraSpread(), 35.0f);
    EXPECT_FLOAT_EQ(crossHair.ExtraSizeDelay(), 0.5f);
    float expected = 35.0f;
    // During the delay each frame takes off the fraction kFrame of what is left. The 24 frames
    // have to fit into the half-second delay, or the faster decay would enter the sum.
    for (int frame = 0; frame < 24; ++frame) expected *= 1.0f - torvex::test::kFrame;
    StepFrames(24);
    EXPECT_NEAR(crossHair.ExtraSpread(), expected, 1e-3f);
    EXPECT_GT(crossHair.ExtraSpread(), crossHair.ExtraSizeMax);
    // Stops at the first frame on which the delay has run out. The spread is still above the
    // maximum there; the cap comes with the frame after it.
    ASSERT_TRUE(StepUntil([&] { return crossHair.ExtraSizeDelay() <= 0.0f; }, 60));
    EXPECT_GT(crossHair.ExtraSpread(), crossHair.ExtraSizeMax);
    StepFrames(1);
    EXPECT_LE(crossHair.ExtraSpread(), crossHair.ExtraSizeMax);
    // After the delay the spread shrinks much faster: two seconds bring it from the maximum to
    // nearly nothing.
    StepSeconds(2.0f);
    EXPECT_LT(crossHair.ExtraSpread(), 0.01f);
}

WORLD_TEST_F(MatchScreen, AHitOnAnEnemyFlashesTheHitIndicatorForItsHoldOnlyWhileTheCrosshairShows) {
    Levels[kRifle] = LevelValues{};
    StartCombat(PlayerTeam::BlueTeam);
    CrossHair& crossHair = Crosshair();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    enemy.Avatar->Init(2, false);
    // Stands 5 units to the side, out of the line of fire. It serves as the victim of another
    // player's kill further down.
    AddTarget(3, PlayerTeam::RedTeam, {5.0f, 0.0f, 10.0f});
    StepFrames(1);

    // A weapon without crosshair: the hit shows nothing and leaves the colour.
    crossHair.ChangeCrossHairActivation(false);
    ShootTorso(enemy);
    // Proves that the shot landed. Without this, a missing indicator could simply mean there was
    // no hit.
    ASSERT_LT(enemy.Stats->Health, PlayerStats::kFullHealth) << "the shot missed";
    EXPECT_FALSE(crossHair.HitIndicatorShown());
    EXPECT_FALSE(Arm("Up")->Enabled());
    EXPECT_EQ(crossHair.TargetColor(), crossHair.BaseNormalColor);

    crossHair.ChangeCrossHairActivation(true);
    EXPECT_TRUE(Arm("Up")->Enabled());
    ShootTorso(enemy);
    EXPECT_TRUE(crossHair.HitIndicatorShown());
    // The arms glide to the hit colour and are compared with a tolerance, while the indicator gets
    // its colour at once and is compared exactly.
    EXPECT_TRUE(Near(Arm("Left")->Color(), crossHair.BaseHitEnemyColor));
    EXPECT_EQ(crossHair.HitIndicatorImages().front()->Color(), crossHair.HitIndicatorHitEnemyColor);
    // Together with the two frames inside ShootTorso this is still short of the 0.2 s hold; the
    // next 0.1 s goes past it.
    StepSeconds(0.1f);
    // The colour returns before the hold ends; the indicator holds 0.2 s.
    EXPECT_TRUE(crossHair.HitIndicatorShown());
    EXPECT_EQ(crossHair.TargetColor(), crossHair.BaseNormalColor);
    StepSeconds(0.1f);
    EXPECT_FALSE(crossHair.HitIndicatorShown());
    // The target colour has been normal again for a while, but the arms need time to glide back to
    // it.
    StepSeconds(1.0f);
    EXPECT_TRUE(Near(Arm("Left")->Color(), crossHair.BaseNormalColor));

    // The local player's kill shows the kill indicator and hides the hit one; others' kills nothing.
    ShootTorso(enemy);
    SendKill(2, 3);
    EXPECT_FALSE(crossHair.KillIndicatorShown());
    SendKill(kLocalId, 2);
    EXPECT_TRUE(crossHair.KillIndicatorShown());
    EXPECT_FALSE(crossHair.HitIndicatorShown());
    // No frame has run since the kill, so the arms were set straight to the normal colour instead
    // of gliding there.
    EXPECT_EQ(Arm("Up")->Color(), crossHair.BaseNormalColor);
    EXPECT_EQ(crossHair.KillIndicatorImages().front()->Color(), crossHair.KillIndicatorHitEnemyColor);
    StepSeconds(0.25f);
    EXPECT_FALSE(crossHair.KillIndicatorShown());
    // As with hits, a kill shows no indicator while the crosshair is switched off.
    crossHair.ChangeCrossHairActivation(false);
    SendKill(kLocalId, 2);
    EXPECT_FALSE(crossHair.KillIndicatorShown());
}

WORLD_TEST_F(MatchScreen, AFadingIndicatorFadesFromTheStartUntilNearlyTransparent) {
    StartMatch();
    CrossHair& crossHair = Crosshair();
    // With both flags set the indicator fades from the moment it shows instead of holding its
    // colour first.
    crossHair.HitIndicatorFading = true;
    crossHair.HitIndicatorInFading = true;
    crossHair.ChangeCrossHairActivation(true);
    // These arguments mark a hit on a friend, so the arms and the indicator take the friend
    // colours.
    crossHair.ShowHitIndicator(true, false);
    EXPECT_EQ(Arm("Down")->Color(), crossHair.BaseHitFriendColor);
    float alpha = crossHair.HitIndicatorHitFriendColor.a;
    int frames = 0;
    // Repeats the fade frame by frame: alpha moves towards the transparent colour by kFrame times
    // the fade speed of the remaining distance, until it is 0.05 or less. The number of steps is
    // the frame on which the indicator must vanish.
    while (alpha > 0.05f) {
        alpha += (crossHair.Transparent.a - alpha) * torvex::test::kFrame * crossHair.HitIndicatorFadeSpeed;
        ++frames;
    }
    StepFrames(1);
    EXPECT_LT(crossHair.HitIndicatorImages().front()->Color().a, crossHair.HitIndicatorHitFriendColor.a);
    // One frame has already run, so this makes frames - 1 in all, the last one with the indicator
    // visible. With 40 frames, for example, 1 + 38 = 39 still show it and the 40th hides it.
    StepFrames(frames - 2);
    EXPECT_TRUE(crossHair.HitIndicatorShown());
    StepFrames(1);
    EXPECT_FALSE(crossHair.HitIndicatorShown());
    EXPECT_EQ(crossHair.TargetColor(), crossHair.BaseNormalColor);
}

WORLD_TEST_F(MatchScreen, TheCrosshairStaysHiddenWhileTheLocalPlayerIsDead) {
    StartMatch();
    // The killed flag is set first, so the request to show the crosshair comes while the player is
    // dead. The same request must work once the flag is cleared.
    LocalAvatar().SetPlayerKilled(true);
    Crosshair().ChangeCrossHairActivation(true);
    EXPECT_FALSE(Crosshair().IsActive());
    EXPECT_FALSE(Arm("Right")->Enabled());
    LocalAvatar().SetPlayerKilled(false);
    Crosshair().ChangeCrossHairActivation(true);
    EXPECT_TRUE(Crosshair().IsActive());
    EXPECT_TRUE(Arm("Right")->Enabled());
}

WORLD_TEST_F(MatchScreen, TheAimButtonTogglesAimingAndClearsTheAutoClosedScope) {
    StartMatch();
    RoomUI* screen = Scene().Screen;
    // Records from before the first press, so exactly one message per press is expected: on, then
    // off.
    BusRecorder<EventAimChange, bool> aims([](const EventAimChange& m) { return m.AimOn(); });
    // A scope that closed by itself leaves this flag set; the first press must clear it as well as
    // start aiming.
    Loadout().SetIsScopeAutoClosed(true);
    screen->Aim();
    EXPECT_TRUE(Loadout().IsAiming);
    EXPECT_FALSE(Loadout().IsScopeAutoClosed());
    screen->Aim();
    EXPECT_FALSE(Loadout().IsAiming);
    EXPECT_EQ(aims.Seen(), (std::vector<bool>{true, false}));

    screen->ActivateButtons(RoomUI::kPlantButton, true, false);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kPlantButton), true);
}

WORLD_TEST_F(MatchScreen, TheTrainingLevelKeepsItsControlsUnlessTheTutorialOverrides) {
    // The mode has to be chosen before StartMatch, which sets the match up with it.
    Mode = GameModeTypes::TUTORIAL;
    StartMatch();
    RoomUI* screen = Scene().Screen;
    // Switches the minimap on with the override, giving the next two calls a known state. Hiding
    // it without the override is ignored; hiding it with the override works.
    screen->ActivateButtons(RoomUI::kMinimap, true, true);
    screen->ActivateButtons(RoomUI::kMinimap, false, false);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kMinimap), true);
    screen->ActivateButtons(RoomUI::kMinimap, false, true);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kMinimap), false);
}
