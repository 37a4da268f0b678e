// The bomb controls on the match screen driven through frames: a plant hold that waits for the
// switch to the bomb, the progress bar, the defuse hold (4 s in the training room), what ends a
// hold, the bomb icon and the three timed texts.
#include <memory>

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventGameStateChange.h"
#include "hud/DefuseUI.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "match/modes/DefuseGameMode.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "tests/support/LoadoutWorld.h"

namespace {

class BombControls : public torvex::test::LoadoutWorld {
protected:
    void Start(PlayerTeam team, GameStates state) {
        StartMatch();
        m_times = std::make_shared<DefuseGameMode>();
        // Short times that are easy to check: 2 s to plant and 5 s to defuse.
        m_times->_bombPlantTime = 2;
        m_times->_bombDefuseTime = 5;
        // The controls get a plain pointer, so the fixture keeps the mode alive in m_times for as
        // long as the test runs.
        Ui().SetDefuseMode(m_times.get());
        PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(team);
        // The state is written directly and no EventGameStateChange is sent, so the controls can
        // only learn of it by reading it.
        GameSettings::CurrentGameState() = state;
    }
    DefuseUI& Ui() { return *DefuseUI::Instance(); }
    ui::HoldButton& Hold(engine::Ref<engine::GameObject>& button) { return *button->GetComponent<ui::HoldButton>(); }
    static ui::PointerEventData Finger(int32_t id) {
        ui::PointerEventData finger;
        finger.pointerId = id;
        return finger;
    }
    // The local Red player carries the bomb and holds the rifle again.
    void CarryTheBombWithTheRifleInHand() {
        GameSettings::SetC4_Owner(kLocalId);
        LocalInventory().BoughtWeapon(kBomb, -1);
        // Gives the switch to the bomb time to finish before the rifle is asked for.
        StepSeconds(1.0f);
        Loadout().SwitchWeaponTo(SlotTypes::Primary);
        StepSeconds(1.0f);
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_EQ(Loadout().EquippedSlot(), SlotTypes::Primary);
    }

private:
    std::shared_ptr<DefuseGameMode> m_times;
};

WORLD_TEST_F(BombControls, PlantSwitchesToTheBombFirstAndCompletesJustBeforeItsTime) {
    Start(PlayerTeam::RedTeam, GameStates::Playing);
    CarryTheBombWithTheRifleInHand();
    Ui().ChangePlantButtonActivation(true);
    Ui().Click_PlantButton(true);
    EXPECT_FALSE(Ui().IsPlantRunning()) << "the switch comes first";
    // The hold stays pressed while the weapon changes. The plant begins by itself once the bomb is
    // in hand, without a second press.
    ASSERT_TRUE(StepUntil([&] { return Ui().IsPlantRunning(); }, 120));
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Special);
    EXPECT_TRUE(Ui().PlantProgressVisible());
    StepSeconds(1.0f);
    EXPECT_NEAR(Ui().BarSize().x, DefuseUI::kBarWidth * Ui().PlantProgress(), 0.01f);
    // One second of the 2 s plant is half. The tolerance covers the time counted in whole frames.
    EXPECT_NEAR(Ui().PlantProgress(), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(Ui().BarSize().y, DefuseUI::kBarHeight);
    // 0.99 of 2 s is 1.98 s.
    StepSeconds(0.9f);
    EXPECT_TRUE(Ui().IsPlantRunning());
    // The hold is now at 1.9 + 0.1 = 2.0 s, past the 1.98 s at which the plant completes; 0.1 s
    // earlier it was still running.
    StepSeconds(0.1f);
    EXPECT_FALSE(Ui().IsPlantRunning());
    EXPECT_FALSE(Ui().IsPlanting());
    EXPECT_FALSE(Ui().PlantButtonShown());
    EXPECT_FALSE(Ui().LoadingUIShown());
    // A finished plant puts the bar back to its reset width, so the next hold doesn't start with a
    // full bar.
    EXPECT_EQ(Ui().BarSize(), glm::vec2(DefuseUI::kBarResetWidth, DefuseUI::kBarHeight));
}

// The buttons as a finger holds them: down starts the hold, only that finger's lift ends it, and a
// button hidden under the finger (leaving the site, the controls put away) lets go.
WORLD_TEST_F(BombControls, AFingerOnTheButtonHoldsThePlantAndTheDefuse) {
    Start(PlayerTeam::RedTeam, GameStates::Playing);
    CarryTheBombWithTheRifleInHand();
    ui::HoldButton& plant = Hold(Ui()._plantButton);
    plant.OnPointerDown(Finger(2));
    EXPECT_FALSE(Ui().IsPlanting()) << "a hidden button takes no press";
    Ui().ChangePlantButtonActivation(true);
    plant.OnPointerDown(Finger(2));
    ASSERT_TRUE(StepUntil([&] { return Ui().IsPlantRunning(); }, 120));
    // Finger 5 never pressed the button, so lifting it must not end finger 2's hold.
    plant.OnPointerUp(Finger(5));
    StepSeconds(0.5f);
    EXPECT_TRUE(Ui().IsPlantRunning()) << "another finger's lift";
    plant.OnPointerUp(Finger(2));
    EXPECT_FALSE(Ui().IsPlanting());
    EXPECT_FALSE(Ui().LoadingUIShown());

    // The bomb is already in hand from the first press, so the plant runs at once and no frames
    // are needed.
    plant.OnPointerDown(Finger(2));
    ASSERT_TRUE(Ui().IsPlantRunning());
    // Hiding the button ends both the plant and the button's own hold; finger 2 is never lifted
    // here.
    Ui().ChangePlantButtonActivation(false);
    EXPECT_FALSE(Ui().IsPlanting());
    EXPECT_FALSE(plant.Held());
    // Nothing stays held behind the hidden button: a later switch to the bomb starts no plant.
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    StepSeconds(1.0f);
    Loadout().SwitchWeaponTo(SlotTypes::Special);
    StepSeconds(1.0f);
    EXPECT_FALSE(Ui().IsPlanting());

    // A completed plant hides the button and lets the finger go.
    Ui().ChangePlantButtonActivation(true);
    plant.OnPointerDown(Finger(2));
    // 2.1 s is past the 1.98 s of a full plant, so the button has been hidden by its completion
    // and not by a call from the test.
    StepSeconds(2.1f);
    EXPECT_FALSE(Ui().PlantButtonShown());
    EXPECT_FALSE(plant.Held());

    // A defuse needs a Blue player and a planted bomb. Both are set by hand, because finishing the
    // hold above plants no bomb in this test.
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    GameSettings::CurrentGameState() = GameStates::BombPlanted;
    GameSettings::C4_Planted() = true;
    ui::HoldButton& defuse = Hold(Ui()._defuseButton);
    Ui().ChangeDefuseButtonActivation(true);
    defuse.OnPointerDown(Finger(1));
    // One second of the 5 s defuse, so the hold is ended by the finger and not by completion.
    StepSeconds(1.0f);
    EXPECT_TRUE(Ui().IsDefusePressed());
    defuse.OnPointerUp(Finger(1));
    EXPECT_FALSE(Ui().IsDefusePressed());
    EXPECT_FALSE(Ui().LoadingUIShown());
    // Without a lift this time: hiding the button alone has to end the defuse.
    defuse.OnPointerDown(Finger(1));
    Ui().ChangeDefuseButtonActivation(false);
    EXPECT_FALSE(Ui().IsDefusePressed());
}

WORLD_TEST_F(BombControls, ReleasingDuringTheSwitchOrLeavingPlayStartsOrKeepsNoPlant) {
    Start(PlayerTeam::RedTeam, GameStates::Playing);
    CarryTheBombWithTheRifleInHand();
    Ui().Click_PlantButton(true);
    // Three frames into the weapon switch, so the release comes before any plant could start.
    StepFrames(3);
    Ui().Click_PlantButton(false);
    StepSeconds(1.0f);
    // The switch still finishes after the release; only the plant that was waiting for it is
    // dropped.
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Special);
    EXPECT_FALSE(Ui().IsPlanting());

    // A running plant stops when the round leaves play.
    Ui().Click_PlantButton(true);
    ASSERT_TRUE(StepUntil([&] { return Ui().IsPlantRunning(); }, 120));
    // No event announces the change, so the running hold has to notice the new state within its
    // own frames.
    GameSettings::CurrentGameState() = GameStates::RoundEnd;
    StepFrames(2);
    EXPECT_FALSE(Ui().IsPlantRunning());
    EXPECT_FALSE(Ui().LoadingUIShown());

    // Nobody else plants: not a Blue player, not once the bomb is down, not without the bomb.
    for (const auto& [team, planted, owner] : {std::tuple{PlayerTeam::BlueTeam, false, kLocalId},
                                               std::tuple{PlayerTeam::RedTeam, true, kLocalId},
                                               std::tuple{PlayerTeam::RedTeam, false, 7}}) {
        // Lets go of the previous row's press and puts the state back to Playing, which the block
        // above left at RoundEnd. Otherwise the state would stop the plant and hide what the row
        // tests.
        Ui().Click_PlantButton(false);
        GameSettings::CurrentGameState() = GameStates::Playing;
        PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(team);
        GameSettings::C4_Planted() = planted;
        GameSettings::SetC4_Owner(owner);
        Ui().Click_PlantButton(true);
        StepSeconds(0.5f);
        EXPECT_FALSE(Ui().IsPlantRunning()) << static_cast<int>(team) << planted << owner;
    }
}

WORLD_TEST_F(BombControls, DefuseTakesTheModesTimeOrFourSecondsInTheTrainingRoom) {
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial);
        // Each pass gets a fresh world, so that the finished defuse of the first doesn't affect
        // the second.
        RestartWorld();
        Start(PlayerTeam::BlueTeam, GameStates::BombPlanted);
        GameSettings::C4_Planted() = true;
        // Set before the press, so the hold runs with the right length: 5 s from the mode, or 4 s
        // in the training room.
        RoomController::Instance()->IsTutorialRoom = tutorial;
        Ui().ChangeDefuseButtonActivation(true);
        Ui().Click_DefuseButton(true);
        EXPECT_TRUE(Ui().DefuseProgressVisible());
        const float seconds = tutorial ? DefuseUI::kTutorialDefuseSeconds : 5.0f;
        // 4.85 s of 5, or 3.88 s of 4: late, but still running. The step below brings the total to
        // 5.05 s or 4.05 s, just past the end.
        StepSeconds(seconds * 0.97f);
        EXPECT_TRUE(Ui().IsDefusePressed());
        EXPECT_NEAR(Ui().BarSize().x, DefuseUI::kBarWidth * Ui().DefuseProgress(), 0.01f);
        StepSeconds(seconds * 0.03f + 0.05f);
        EXPECT_FALSE(Ui().IsDefusePressed());
        EXPECT_FALSE(Ui().DefuseButtonShown());
        EXPECT_FALSE(Ui().LoadingUIShown());
    }
}

WORLD_TEST_F(BombControls, RoundEndTheExplosionAndRedStopADefuse) {
    Start(PlayerTeam::BlueTeam, GameStates::BombPlanted);
    GameSettings::C4_Planted() = true;
    Ui().Click_DefuseButton(true);
    StepSeconds(1.0f);
    // The explosion stops the hold; the bar stays until the release.
    EventManager::Send(EventBombExploded::Create());
    EXPECT_FALSE(Ui().IsDefusePressed());
    EXPECT_TRUE(Ui().LoadingUIShown());
    Ui().Click_DefuseButton(false);
    EXPECT_FALSE(Ui().LoadingUIShown());

    // The explosion event didn't change the game state, so a new press is accepted. This time the
    // round-end event has to take the bar away too, with no release.
    Ui().Click_DefuseButton(true);
    EXPECT_TRUE(Ui().IsDefusePressed());
    EventManager::Send(EventGameStateChange::Create(GameStates::RoundEnd));
    EXPECT_FALSE(Ui().IsDefusePressed());
    EXPECT_FALSE(Ui().LoadingUIShown());

    // Sets the state back to BombPlanted, so that only the Red team can be the reason the press is
    // refused.
    GameSettings::CurrentGameState() = GameStates::BombPlanted;
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::RedTeam);
    Ui().Click_DefuseButton(true);
    EXPECT_FALSE(Ui().IsDefusePressed());
}

WORLD_TEST_F(BombControls, TheBombIconStandsInForTheClockAndALaterTextHidesAnEarlierOne) {
    Start(PlayerTeam::RedTeam, GameStates::Playing);
    RoomUI& screen = *Scene().Screen;
    Ui().UpdateImage_Time_BombIcon(true);
    EXPECT_TRUE(Ui().BombIconShown());
    EXPECT_FALSE(screen.RoundTimeShown());
    Ui().UpdateImage_BombIconColor(glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Ui().BombIconColour(), glm::vec4(1, 0, 0, 1));
    Ui().UpdateImage_Time_BombIcon(false);
    EXPECT_FALSE(Ui().BombIconShown());
    EXPECT_TRUE(screen.RoundTimeShown());

    Ui().StartRoutine(Ui().ShowHaveBombText(5.0f));
    EXPECT_TRUE(Ui().HaveBombTextShown());
    StepSeconds(1.0f);
    // A second has passed, so the first text would end 4 s from now and this one 5 s from now.
    Ui().StartRoutine(Ui().ShowPlantedText(5.0f));
    EXPECT_FALSE(Ui().HaveBombTextShown());
    EXPECT_TRUE(Ui().PlantedTextShown());
    // 5.5 s after the first text began and 4.5 s after the second. The first text's 5 s are over,
    // and their end must not hide the text that replaced it.
    StepSeconds(4.5f);
    EXPECT_TRUE(Ui().PlantedTextShown());
    // The button is shown on purpose, so that the defused text can be seen to hide it along with
    // the earlier text.
    Ui().ChangeDefuseButtonActivation(true);
    Ui().StartRoutine(Ui().ShowDefusedText(5.0f));
    EXPECT_FALSE(Ui().PlantedTextShown());
    EXPECT_TRUE(Ui().DefusedTextShown());
    EXPECT_FALSE(Ui().DefuseButtonShown());
    StepSeconds(5.1f);
    EXPECT_FALSE(Ui().DefusedTextShown());
}

}  // namespace
