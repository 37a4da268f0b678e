#include <gtest/gtest.h>

#include <vector>

#include "core/events/EventAimChange.h"
#include "hud/CrossHair.h"
#include "hud/RoomUI.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using torvex::test::BusRecorder;

namespace {

class MatchScreen : public torvex::test::LoadoutWorld {};

}  // namespace

WORLD_TEST_F(MatchScreen, FiringSpreadWaitsOutItsDelayThenShrinksAndMovementSpreadIsCapped) {
    StartMatch();
    CrossHair& crossHair = Crosshair();
    crossHair._extraSizeShrinkSpeed = 10.0f;
    crossHair.ChangeCrossHairSize(4.0f, false, 0.5f, false);
    crossHair.ChangeCrossHairSize(2.0f, false, 3.0f, false);  // the running delay is kept
    EXPECT_FLOAT_EQ(crossHair.ExtraSpread(), 6.0f);
    EXPECT_FLOAT_EQ(crossHair.ExtraSizeDelay(), 0.5f);
    StepSeconds(0.45f);
    EXPECT_FLOAT_EQ(crossHair.ExtraSpread(), 6.0f);
    StepSeconds(0.35f);
    EXPECT_LT(crossHair.ExtraSpread(), 6.0f);
    EXPECT_GT(crossHair.ExtraSpread(), 2.0f);
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(crossHair.ExtraSpread(), 0.0f);

    crossHair.ChangeCrossHairSize(5.0f, false, 0.2f, false);
    crossHair.ChangeCrossHairSize(1.5f, true, 0.2f, false);
    EXPECT_FLOAT_EQ(crossHair.ExtraSpread(), 1.5f);

    crossHair.ChangeCrossHairSize(crossHair._maxMovementSpread + 10.0f, false, 0.0f, true);
    EXPECT_FLOAT_EQ(crossHair.MovementSpread(), crossHair._maxMovementSpread);
    crossHair.ChangeCrossHairSize(3.0f, false, 0.0f, true);
    EXPECT_FLOAT_EQ(crossHair.MovementSpread(), 3.0f);
}

WORLD_TEST_F(MatchScreen, TheCrosshairStaysHiddenWhileTheLocalPlayerIsDead) {
    StartMatch();
    LocalAvatar().SetPlayerKilled(true);
    Crosshair().ChangeCrossHairActivation(true);
    EXPECT_FALSE(Crosshair().IsActive());
    LocalAvatar().SetPlayerKilled(false);
    Crosshair().ChangeCrossHairActivation(true);
    EXPECT_TRUE(Crosshair().IsActive());
}

WORLD_TEST_F(MatchScreen, TheAimButtonTogglesAimingAndClearsTheAutoClosedScope) {
    StartMatch();
    RoomUI* screen = Scene().Screen;
    BusRecorder<EventAimChange, bool> aims([](const EventAimChange& m) { return m.AimOn(); });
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
    Mode = GameModeTypes::TUTORIAL;
    StartMatch();
    RoomUI* screen = Scene().Screen;
    screen->ActivateButtons(RoomUI::kMinimap, true, true);
    screen->ActivateButtons(RoomUI::kMinimap, false, false);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kMinimap), true);
    screen->ActivateButtons(RoomUI::kMinimap, false, true);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kMinimap), false);
}
