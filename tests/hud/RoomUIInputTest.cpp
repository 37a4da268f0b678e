// The match screen's frame: the touch controls read into the shared input, the fire path into the
// local shooter, the one-shot hiding of the controls, weapon switches, aiming and the scope, the
// second fire button and the move stick's placement, driven through the scene's widgets.
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "backend/PlayerWeaponData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/AxisButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "services/QualityManager.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"
#include "tests/support/TouchInput.h"

using torvex::test::BusRecorder;
using torvex::test::HoldStick;
using torvex::test::MoveLookPad;

namespace {

// Builds the event a finger would send. The delta defaults to zero, which suits presses and
// releases; only drags pass one.
ui::PointerEventData Touch(glm::vec2 position, glm::vec2 delta = {0, 0}) {
    ui::PointerEventData data;
    data.position = position;
    data.delta = delta;
    return data;
}

// Gives the tests the live screen, its HUD widgets and the gameplay options, and records the frame
// number of each shot so they can check both how many shots were fired and when.
class ScreenFrame : public torvex::test::LoadoutWorld {
protected:
    RoomUI& Screen() { return *Scene().Screen; }
    engine::GameObject* Hud() { return ui::Widgets::Find(Scene().Room->GetGameObject(), "HUD"); }
    ::GameplaySettings& Options() { return QualityManager::Instance()->GameplaySettings; }

    void DrawWeapon(uint8_t weaponId) {
        // The slot test comes first because at throws on an empty slot. A weapon already carried
        // is not bought again.
        if (!LocalInventory().HasCarriedWeaponSlot(Definition(weaponId)->SlotType()) ||
            LocalInventory().CarriedWeapons.at(Definition(weaponId)->SlotType())->WeaponId() != weaponId) {
            LocalInventory().BoughtWeapon(weaponId, -1);
        }
        Loadout().SwitchWeaponTo(Definition(weaponId)->SlotType());
        // A switch takes time, so frames are stepped until it ends. A failed assertion here only
        // returns from this helper; the calling test carries on with its next line.
        ASSERT_TRUE(StepUntil([this] { return !Loadout().Switching(); }));
    }
    // Sends only the event, without asking the loadout to switch, so a test can check the screen's
    // reaction alone and straight after the call.
    void Switch(const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& weapon) {
        EventManager::Send(EventStartWeaponSwitch::Create(weapon));
    }

    // The recorder is created after the base world is up and destroyed before it is taken down,
    // which is why it is held in an optional.
    void SetUpWorld() override {
        LoadoutWorld::SetUpWorld();
        m_recorder.emplace([](const EventPlayerShoot&) { return engine::Time::frameCount(); });
    }
    void TearDownWorld() override {
        m_recorder.reset();
        LoadoutWorld::TearDownWorld();
    }
    const std::vector<int32_t>& Shots() { return m_recorder->Seen(); }
    void ClearShots() { m_recorder->Clear(); }

private:
    std::optional<BusRecorder<EventPlayerShoot, int32_t>> m_recorder;
};


}  // namespace

WORLD_TEST_F(ScreenFrame, OnlyAFullFireAxisFiresEveryHeldFrameAtTheShootersInterval) {
    // A large magazine keeps the count limited by the fire rate: the held second takes about
    // eleven rounds, far fewer than 200.
    Levels[kRifle].AmmoPerClip = 200;
    Levels[kRifle].FireRate = 0.1f;
    StartMatch();
    DrawWeapon(kRifle);

    // Half a second would leave room for about five shots at 0.1 s, so an empty record means the
    // axis value was refused and not that the interval had yet to pass.
    ui::VirtualInput::SetAxis("Fire1", 0.99f);
    StepSeconds(0.5f);
    EXPECT_TRUE(Shots().empty()) << "0.99 is not a press";
    EXPECT_FALSE(GameSettings::FireButton());

    // A finger on the fire button holds the axis at 1.
    Screen().ActivateButtons(RoomUI::kFireButton, true, false);
    ui::AxisButton& button = *ui::FindWidget<ui::AxisButton>(Hud(), "Controls/FireButton");
    button.OnPointerDown(Touch({1700, 300}));
    StepFrames(1);
    ASSERT_EQ(Shots().size(), 1u) << "the press fires in its own frame";
    EXPECT_TRUE(GameSettings::FireButton());
    StepSeconds(1.0f);
    // Held for a second more: the shooter's 0.1 s interval, never two in a frame.
    EXPECT_GE(Shots().size(), 9u);
    EXPECT_LE(Shots().size(), 11u);
    // Strictly rising frame numbers mean that no two shots share a frame.
    for (size_t i = 1; i < Shots().size(); ++i) EXPECT_GT(Shots()[i], Shots()[i - 1]);

    button.OnPointerUp(Touch({1700, 300}));
    // Cleared after the release, so only shots fired without a finger on the button would be
    // counted.
    ClearShots();
    StepSeconds(0.5f);
    EXPECT_TRUE(Shots().empty());
}

WORLD_TEST_F(ScreenFrame, TheStickMovesAndTheLookPadIsScaledToTheReferenceScreenOnce) {
    StartMatch();
    HoldStick({0.5f, -1.0f});
    StepFrames(1);
    EXPECT_EQ(GameSettings::moveDirection(), glm::vec2(0.5f, -1.0f));

    // The reference is 1920 x 1080: at 960 x 540 both axes are doubled, so (1, -1) becomes (2,
    // -2), and at full size the value passes unchanged. Scaling twice would give 4 on the small
    // screen.
    for (const auto& [width, height, expected] : {std::tuple{960, 540, 2.0f}, std::tuple{1920, 1080, 1.0f}}) {
        World().GetDevice().screenWidth = width;
        World().GetDevice().screenHeight = height;
        MoveLookPad({1.0f, -1.0f});
        StepFrames(1);
        EXPECT_EQ(GameSettings::lookDirection(), glm::vec2(expected, -expected)) << width;
    }

    // Through the pad itself: a drag of 10 device pixels on a half-size screen turns by 20, once.
    MoveLookPad({0.0f, 0.0f});
    World().GetDevice().screenWidth = 960;
    World().GetDevice().screenHeight = 540;
    Screen().ActivateButtons(RoomUI::kLookPad, true, false);
    ui::LookArea& pad = *ui::FindWidget<ui::LookArea>(Hud(), "Controls/LookPad");
    pad.OnBeginDrag(Touch({600, 300}));
    // The delta of 10 is what turns the view, and at twice the scale it gives 20; the position
    // only moves along with it.
    pad.OnDrag(Touch({610, 300}, {10, 0}));
    StepFrames(1);
    EXPECT_EQ(GameSettings::lookDirection(), glm::vec2(20.0f, 0.0f));
    StepFrames(1);
    EXPECT_EQ(GameSettings::lookDirection(), glm::vec2(0.0f)) << "the drag turned the view in one frame";
}

WORLD_TEST_F(ScreenFrame, ADeadPlayersControlsHideOnceUntilTheSpawnClearsTheLatch) {
    StartMatch();
    RoomUI& screen = Screen();
    // The controls are shown while the player is alive, so the hiding after death is a visible
    // change. The frame that follows also shows that a living player does not set the latch.
    screen.ModifyControllers(true);
    screen.ActivateButtons(RoomUI::kFireButton, true, false);
    StepFrames(1);
    EXPECT_FALSE(screen.isControllersDisabled);
    EXPECT_EQ(screen.IsButtonActive(RoomUI::kJumpButton), true);

    LocalAvatar().SetPlayerKilled(true);
    StepFrames(1);
    EXPECT_TRUE(screen.isControllersDisabled);
    for (const int32_t b : {0, 1, 2, 3, 4, 11, 12}) EXPECT_EQ(screen.IsButtonActive(b), false) << b;
    // Later frames leave what the controllers show again.
    screen.ActivateButtons(RoomUI::kBuyMenuButton, true, false);
    screen.ActivateButtons(RoomUI::kJumpButton, true, false);
    StepFrames(3);
    EXPECT_EQ(screen.IsButtonActive(RoomUI::kJumpButton), true);
    EXPECT_EQ(screen.IsButtonActive(RoomUI::kBuyMenuButton), true);
    // The spawn set-up clears the latch; still dead, the next frame hides again.
    screen.isControllersDisabled = false;
    StepFrames(1);
    EXPECT_EQ(screen.IsButtonActive(RoomUI::kJumpButton), false);
}

// Runs each combination of weapon, game state and life through one switch event. The bomb loses
// both buttons at round end or in death, while a dead player's rifle loses only aim and leaves
// fire as it was.
WORLD_TEST_F(ScreenFrame, AWeaponSwitchSetsFireAndAimByWeaponStateAndLife) {
    StartMatch();
    RoomUI& screen = Screen();
    // Fills the special slot before it is read below, as at would throw if it were empty.
    LocalInventory().BoughtWeapon(kBomb, -1);
    const auto rifle = LocalInventory().CarriedWeapons.at(SlotTypes::Primary);
    const auto special = LocalInventory().CarriedWeapons.at(SlotTypes::Special);
    struct Case {
        const char* name;
        std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon;
        GameStates state;
        bool dead;
        std::optional<bool> fire, aim;  // none: left as it was (shown before the switch)
    };
    const Case cases[] = {
        {"bomb at round end", special, GameStates::RoundEnd, false, false, false},
        {"bomb while dead", special, GameStates::Playing, true, false, false},
        {"rifle at round end", rifle, GameStates::RoundEnd, false, false, false},
        {"rifle playing", rifle, GameStates::Playing, false, true, true},
        {"rifle while dead", rifle, GameStates::Playing, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both buttons are shown before each case. That makes "left as it was" the same as shown,
        // which is why an empty fire expectation is read as true.
        screen.ActivateButtons(RoomUI::kFireButton, true, false);
        screen.ActivateButtons(RoomUI::kAimButton, true, false);
        // State and life have to be in place before the event is sent, since the results are
        // checked right after it with no frame in between.
        GameSettings::CurrentGameState() = c.state;
        LocalAvatar().SetPlayerKilled(c.dead);
        // Raised before each switch, so finding it lowered afterwards proves that the switch
        // cleared it.
        Loadout().SetIsScopeAutoClosed(true);
        Switch(c.weapon);
        EXPECT_EQ(screen.IsButtonActive(RoomUI::kFireButton), c.fire.value_or(true));
        EXPECT_EQ(screen.IsButtonActive(RoomUI::kAimButton), c.aim);
        EXPECT_FALSE(Loadout().IsScopeAutoClosed());
        EXPECT_TRUE(screen.weaponImage->Enabled());
    }
}

WORLD_TEST_F(ScreenFrame, AnAutoScopeShotClosesTheScopeHalfASecondAfterTheLastShot) {
    Levels[kRifle].AmmoPerClip = 50;
    Levels[kRifle].FireRate = 0.1f;
    StartMatch();
    DrawWeapon(kRifle);
    RoomUI& screen = Screen();
    screen.Aim();
    EXPECT_TRUE(Loadout().IsAiming);
    EXPECT_TRUE(screen.sniperScope->ActiveSelf());
    // 0.4 is the unscoped sensitivity and 0.25 the rifle's factor while aiming, which gives 0.1.
    EXPECT_FLOAT_EQ(GameSettings::mouseSensitivity(), 0.4f * 0.25f);

    // With shots at 0 and 0.3 s, the first wait alone would close the scope at 0.5 s. The second
    // shot moves that to 0.8 s, so the scope is still open at 0.65 s and closed at 0.85 s.
    LocalShooter().CheckFiring();
    StepSeconds(0.3f);
    LocalShooter().CheckFiring();  // within the wait: it starts again
    // Both shots must have gone off for the timing to mean anything; the 0.3 s between them is
    // longer than the 0.1 s fire interval.
    ASSERT_EQ(Shots().size(), 2u);
    StepSeconds(0.35f);
    EXPECT_TRUE(Loadout().IsAiming) << "0.65 s after the first shot, 0.35 s after the second";
    StepSeconds(0.2f);
    EXPECT_FALSE(Loadout().IsAiming);
    EXPECT_FALSE(screen.sniperScope->ActiveSelf());
    EXPECT_TRUE(Loadout().IsScopeAutoClosed());
    EXPECT_FLOAT_EQ(GameSettings::mouseSensitivity(), 0.4f);

    // A camera-only weapon zooms without the overlay.
    DrawWeapon(kPistol);
    screen.Aim();
    EXPECT_FALSE(screen.sniperScope->ActiveSelf());
    // The pistol's factor is 0.625, so 0.4 becomes 0.25: aiming changes the sensitivity even when
    // no overlay is shown.
    EXPECT_FLOAT_EQ(GameSettings::mouseSensitivity(), 0.4f * 0.625f);
}

WORLD_TEST_F(ScreenFrame, TheSecondFireButtonFollowsTheFirstOnlyWithTheOption) {
    StartMatch();
    RoomUI& screen = Screen();
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option);
        // The option is set before the first button is shown, because showing it is what decides
        // whether the second one appears.
        Options().UseSecondFireButton = option;
        screen.ActivateButtons(RoomUI::kFireButton, true, false);
        EXPECT_EQ(screen.IsButtonActive(RoomUI::kFireButton), true);
        EXPECT_EQ(screen.SecondFireButtonShown(), option);
        screen.ActivateButtons(RoomUI::kFireButton, false, false);
        EXPECT_FALSE(screen.SecondFireButtonShown());
        // Asks for the second button while the first is hidden; even with the option on, the
        // request is refused.
        screen.CheckSecondFireButton(true);
        EXPECT_FALSE(screen.SecondFireButtonShown()) << "never without the first";
    }
}

WORLD_TEST_F(ScreenFrame, TurningTheDynamicPadOffPutsTheStickBackAtOnce) {
    // Set before the start, so the screen sets its stick up as a floating one from the beginning.
    Options().UseDynamicPad = true;
    StartMatch();
    RoomUI& screen = Screen();
    screen.ActivateButtons(RoomUI::kMoveStick, true, false);
    ui::FloatingJoystick& stick = *screen.moveJoystick;
    ui::RectTransform& place = *stick.GetGameObject()->GetComponent<ui::RectTransform>();
    // Taken before any press moves the stick, as this is the place it must return to.
    const glm::vec2 authored = screen.moveJoystickStaticPosition;
    EXPECT_EQ(stick.TargetRegion(), screen.moveJoystickRegion.Get());
    EXPECT_TRUE(stick.keepInsideRegion && stick.keepInsideCanvas && stick.fadeOutOnRelease && stick.startFadedOut);
    EXPECT_EQ(stick.Alpha(), 0.0f) << "it starts faded out";

    // A press inside the region brings the stick under the finger (screen 1920 x 1080).
    stick.OnPointerDown(Touch({400, 300}));
    // The position is measured from the screen's centre at (960, 540): 400 - 960 is -560 and 300 -
    // 540 is -240.
    EXPECT_EQ(place.AnchoredPosition(), glm::vec2(-560, -240));
    stick.OnPointerUp(Touch({400, 300}));

    // Takes effect within the call, with no frame stepped: the stick goes back, loses its region,
    // whose object is switched off, and becomes fully visible, since a fixed stick no longer fades
    // in on a press.
    screen.CheckDynamicPadActivated(false);
    EXPECT_EQ(place.AnchoredPosition(), authored);
    EXPECT_EQ(stick.TargetRegion(), nullptr);
    EXPECT_FALSE(screen.moveJoystickRegion->GetGameObject()->ActiveSelf());
    EXPECT_EQ(stick.Alpha(), 1.0f);
    stick.OnPointerDown(Touch({400, 300}));
    EXPECT_EQ(place.AnchoredPosition(), authored) << "a fixed stick stays put";
}

WORLD_TEST_F(ScreenFrame, ButtonActionsRequestMovesAndTheArrowsFollowTheirSwitch) {
    StartMatch();
    RoomUI& screen = Screen();
    // These requests are shared state, so both are cleared first; otherwise a value left by
    // another test could decide the checks below.
    GameSettings::mobileCrouch() = false;
    GameSettings::mobileJumping() = false;
    screen.ActivateButtons(RoomUI::kCrouchButton, true, false);
    EXPECT_TRUE(ui::FindWidget<ui::Button>(Hud(), "Controls/CrouchButton")->Click());
    EXPECT_TRUE(GameSettings::mobileCrouch());
    screen.Press_JumpButton();
    EXPECT_FALSE(GameSettings::mobileJumping()) << "an avatar without movement is not on the ground";

    // Only the two arrows follow the switch. The icon under the same parent stays, so the parent
    // itself must not be switched off.
    screen.Set_WeaponNextPreviousButtons(false);
    EXPECT_FALSE(ui::Widgets::Find(Hud(), "Controls/SwitchWeaponButton/Previous")->ActiveSelf());
    EXPECT_FALSE(ui::Widgets::Find(Hud(), "Controls/SwitchWeaponButton/Next")->ActiveSelf());
    EXPECT_TRUE(ui::Widgets::Find(Hud(), "Controls/SwitchWeaponButton/Icon")->ActiveSelf());
    screen.Set_WeaponNextPreviousButtons(true);
    EXPECT_TRUE(ui::Widgets::Find(Hud(), "Controls/SwitchWeaponButton/Next")->ActiveSelf());
}
