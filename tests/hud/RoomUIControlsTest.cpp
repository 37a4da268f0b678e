// The match screen's numbered controls: who may switch them, the numbers that mean nothing, and
// the control sets shown, hidden and disabled together.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "backend/BackendLocalLayer.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/EloSettings.h"
#include "platform/engine/GameObject.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "match/TeamSelectPanel.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "platform/services/InProcessEngineAnalytics.h"
#include "platform/services/InProcessHostedAnalytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "services/AnalyticsManager.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using platform::services::Services;

namespace {

// Compares the whole set of numbered controls before and after a call, so a change to an
// unexpected control shows up too.
class MatchControls : public torvex::test::LoadoutWorld {
protected:
    // Every control's state, 0 to 13.
    std::vector<std::optional<bool>> States() {
        // An entry is empty for a number without a control, false for a hidden one and true for a
        // shown one; comparing two snapshots therefore also catches a number that gains or loses
        // its control.
        std::vector<std::optional<bool>> out;
        for (int32_t b = 0; b <= RoomUI::kMinimap; ++b) out.push_back(Scene().Screen->IsButtonActive(b));
        return out;
    }
};

}  // namespace

WORLD_TEST_F(MatchControls, NumbersWithoutAControlChangeNothing) {
    StartMatch();
    RoomUI* screen = Scene().Screen;
    const auto before = States();
    // 5 and 6 are gaps inside the range, 14 is one past the last control, and -1 and 1000 lie well
    // outside. Each is tried showing with the override and hiding without it, so neither path may
    // touch a neighbouring control.
    for (const int32_t b : {5, 6, 14, -1, 1000}) {
        screen->ActivateButtons(b, true, true);
        screen->ActivateButtons(b, false, false);
    }
    EXPECT_EQ(States(), before);
    EXPECT_EQ(screen->IsButtonActive(5), std::nullopt);
}

WORLD_TEST_F(MatchControls, ShowingAndHidingSetsDifferAndDisablingHidesWhatTheDeadCannotUse) {
    StartMatch();
    RoomUI* screen = Scene().Screen;
    // Everything starts shown, so a control found hidden afterwards was hidden by the call under
    // test.
    for (int32_t b = 0; b <= RoomUI::kMinimap; ++b) screen->ActivateButtons(b, true, false);
    screen->ModifyControllers(false);
    for (const int32_t b : {0, 1, 2, 4, 11}) EXPECT_EQ(screen->IsButtonActive(b), false) << b;
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kLookPad), true) << "hiding leaves the look pad";
    // The showing set is not the mirror of the hiding set: fire was hidden by the call above and
    // is not brought back by this one.
    screen->ModifyControllers(true);
    for (const int32_t b : {1, 2, 4, 11, 12}) EXPECT_EQ(screen->IsButtonActive(b), true) << b;
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kFireButton), false) << "showing leaves fire hidden";

    // Shows everything again, because the first half leaves fire hidden and would spoil the check
    // of the disabled set.
    for (int32_t b = 0; b <= RoomUI::kMinimap; ++b) screen->ActivateButtons(b, true, false);
    screen->DisableControllers();
    for (const int32_t b : {0, 1, 2, 3, 4, 7, 8, 11, 12}) EXPECT_EQ(screen->IsButtonActive(b), false) << b;
    // These three survive disabling. With the nine above and the gaps 5 and 6 they account for all
    // fourteen numbers, so a new control has to be placed in one of the lists.
    for (const int32_t b : {9, 10, 13}) EXPECT_EQ(screen->IsButtonActive(b), true) << b;
}

WORLD_TEST_F(MatchControls, TheTrainingLevelTakesOnlyOverridesButStillDisables) {
    Mode = GameModeTypes::TUTORIAL;
    StartMatch();
    RoomUI* screen = Scene().Screen;
    // The snapshot is taken after the start, so the test does not depend on which controls the
    // training level begins with.
    const auto before = States();
    // The last argument is the override. Without it the request is dropped in this mode, and
    // ModifyControllers is held back in the same way.
    screen->ActivateButtons(RoomUI::kJumpButton, true, false);
    screen->ModifyControllers(true);
    EXPECT_EQ(States(), before);
    screen->ActivateButtons(RoomUI::kJumpButton, true, true);
    screen->ActivateButtons(RoomUI::kLookPad, true, true);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kJumpButton), true);
    // Disabling is not bound by the mode. Both controls were just raised by overrides, so finding
    // them hidden can only be the work of this call.
    screen->DisableControllers();
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kJumpButton), false);
    EXPECT_EQ(screen->IsButtonActive(RoomUI::kLookPad), false);
}

WORLD_TEST_F(MatchControls, AnyBuyButtonCallEndsThePendingHide) {
    StartMatch();
    RoomUI* screen = Scene().Screen;
    // Both directions are tried because a call that hides the button must end the pending hide
    // just as one that shows it does.
    for (const bool show : {true, false}) {
        RoomController::Instance()->HideBuyButton(1.0f);
        // The open buy panel is the witness. When the call hides the button, the button looks the
        // same whether or not the pending hide ran, but the panel would have been closed by it.
        screen->ChangeBuyPanelActivation(true);
        screen->ActivateButtons(RoomUI::kBuyMenuButton, show, false);
        // Steps past the one-second delay, so a hide that was still pending would have run by now.
        StepSeconds(1.5f);
        EXPECT_EQ(screen->IsButtonActive(RoomUI::kBuyMenuButton), show);
        EXPECT_TRUE(screen->BuyPanelShown()) << "the hide ran after a call that " << (show ? "showed" : "hid");
    }
}

WORLD_TEST_F(MatchControls, ThePauseMenuJoinsTeamsAndClosesWithItsConfirmation) {
    StartMatch();
    RoomUI* screen = Scene().Screen;
    // Keeps the target team of each join event as a number. It is cleared before each case, so an
    // exact list comparison also catches a second join from the same press.
    torvex::test::BusRecorder<EventPlayerJoinTeam, int32_t> joins(
        [](const EventPlayerJoinTeam& m) { return static_cast<int32_t>(m.PlayerJoinTeamData().TargetTeam()); });
    screen->Click_PauseButton();
    EXPECT_TRUE(screen->pauseMenuIsOpen);
    EXPECT_TRUE(screen->PauseMenuExitButtonShown());
    // This button only opens the confirmation; the leave itself needs a further click, which this
    // test never makes.
    screen->Click_PauseMenu_LeaveRoomButton();
    EXPECT_TRUE(screen->LeaveConfirmationShown());
    screen->Click_PauseMenu_ExitButton();
    EXPECT_FALSE(screen->pauseMenuIsOpen);
    EXPECT_FALSE(screen->LeaveConfirmationShown()) << "closing the menu closes the confirmation in it";

    struct Case {
        void (RoomUI::*action)();
        int32_t team;
        bool closesTeamPanel;
    };
    // The two team actions join 1 and 2 and close the team panel. The free-for-all action also
    // joins 1 but leaves the panel open, as does the spectator action with 0, so the panel's state
    // does not follow from the team number.
    for (const Case c : {Case{&RoomUI::Click_PauseMenu_CounterButton, 1, true},
                         Case{&RoomUI::Click_PauseMenu_TeroristButton, 2, true},
                         Case{&RoomUI::Click_PauseMenu_FFAJoinGameButton, 1, false},
                         Case{&RoomUI::Click_PauseMenu_SpectatorButton, 0, false}}) {
        joins.Clear();
        screen->Click_PauseButton();
        // The panel is opened on each pass because the two team cases close it, and a panel
        // already closed could not show the difference.
        screen->ChangeTeamSelectionPanelActivation(true);
        (screen->*c.action)();
        EXPECT_EQ(joins.Seen(), std::vector<int32_t>{c.team});
        EXPECT_FALSE(screen->pauseMenuIsOpen);
        EXPECT_EQ(screen->TeamSelectionPanelShown(), !c.closesTeamPanel) << c.team;
    }

    // The team panel's buttons are the pause menu's team actions, each joining once.
    joins.Clear();
    screen->Click_PauseButton();
    // Goes through the widget rather than the screen's method, so the button's wiring is tested:
    // team 2, the same as Click_PauseMenu_TeroristButton in the table.
    EXPECT_TRUE(Scene().TeamPanel->_button_T->Click());
    EXPECT_EQ(joins.Seen(), std::vector<int32_t>{2});
    EXPECT_FALSE(screen->pauseMenuIsOpen);
}

// Sets up a known record and rating, leaves through the menu, then compares the quit measurement,
// disconnect reason and rating with what the mode calls for.
class ConfirmedLeave : public MatchControls {
protected:
    using EngineValue = platform::services::EngineAnalyticsValue;
    // Keeps the stored order, so comparing the result checks the order of the keys as well as
    // their names; the index lookups into the data rely on that order.
    static std::vector<std::string> Keys(const platform::services::EngineAnalyticsData& data) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : data) keys.push_back(key);
        return keys;
    }
    // Leaves a match of the mode through the pause menu; whether the player was settled as a quitter.
    void LeaveThroughThePauseMenu(GameModeTypes type) {
        Mode = type;
        StartMatch();
        auto* local = engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
        local->SetElo(1);
        // Read back after the set, so the bot match is compared with the value the layer really
        // holds.
        const int32_t before = local->Elo();
        // The reason is shared state, so it is reset here; an EarlyExit seen later then comes from
        // this leave and not from an earlier test.
        GameSettings::CurrentDisconnectReason() = DisconnectReason::Normal;
        PlayerStats& record = *PlayerStatManager::Instance()->LocalPlayerStats();
        record.KillCount = 2;
        record.DeathCount = 3;
        record.Ping = 48;
        RoomUI* screen = Scene().Screen;
        screen->Click_PauseButton();
        screen->Click_PauseMenu_LeaveRoomButton();
        // Confirms the leave. The two clicks before it open the menu and then the confirmation,
        // the same order a player has to follow.
        screen->LeaveRoomButtonClick();
        const bool bots = type == GameModeTypes::AI;
        // The quit is measured first (a bot match's only after the tutorials, so not here).
        const auto* quit = Services::LocalEngineAnalytics().FindLastEvent(ToString(type) + "_level_quit");
        if (bots) {
            EXPECT_EQ(quit, nullptr);
        } else if (quit) {
            EXPECT_EQ(quit->kind, platform::services::EngineAnalyticsKind::LevelQuit);
            EXPECT_EQ(Keys(quit->data), (std::vector<std::string>{"kill", "kd_ratio", "time_remaining", "app_pause", "ping"}));
            EXPECT_EQ(quit->data[0].second, EngineValue(int64_t{2}));
            // The ratio is divided in float and then widened: 2.0f / 3.0f as a double is not equal
            // to 2.0 / 3.0, so the exact comparison needs the same steps. The time_remaining entry
            // at index 2 is checked only by its key.
            EXPECT_EQ(quit->data[1].second, EngineValue(static_cast<double>(2.0f / 3.0f)));
            // Zero marks a quit through the menu; a quit measured because the app was paused
            // carries 1 here.
            EXPECT_EQ(quit->data[3].second, EngineValue(int64_t{0}));
            EXPECT_EQ(quit->data[4].second, EngineValue(int64_t{48}));
        } else {
            ADD_FAILURE() << "no quit measurement";
        }
        EXPECT_EQ(GameSettings::CurrentDisconnectReason(), bots ? DisconnectReason::Normal : DisconnectReason::EarlyExit);
        EXPECT_EQ(local->Elo(), bots ? before : Settings<EloSettings>::Instance().CalculatePlayerNewElo(kLocalId, true));
        EXPECT_FALSE(screen->pauseMenuIsOpen);
        EXPECT_FALSE(screen->LeaveConfirmationShown());
        EXPECT_EQ(screen->LeaveRoomCount(), 1);
    }
};

WORLD_TEST_F(ConfirmedLeave, ATeamMatchSettlesTheQuitter) { LeaveThroughThePauseMenu(GameModeTypes::TDM); }
WORLD_TEST_F(ConfirmedLeave, AFreeForAllSettlesTheQuitter) { LeaveThroughThePauseMenu(GameModeTypes::FFA); }
WORLD_TEST_F(ConfirmedLeave, ABotMatchLeavesEloAndReasonAlone) { LeaveThroughThePauseMenu(GameModeTypes::AI); }

WORLD_TEST_F(ConfirmedLeave, PausingTheAppMeasuresTheQuitOnceAndResumingNothing) {
    StartMatch();
    // Marks the hosted sink ready before the pause, since the event is expected there as well as
    // in the engine sink.
    Ruvelle::Analytics::AnalyticsManager::Instance()->SetHostedAnalyticsReady(true);
    // Counts by name, because looking up the last event could not tell one measurement from two.
    const auto count = [] {
        int n = 0;
        for (const auto& event : Services::LocalEngineAnalytics().Events()) n += event.name == "TDM_level_quit" ? 1 : 0;
        return n;
    };
    World().SetApplicationPaused(true);
    StepFrames(1);
    // Stops the test on a wrong count, as the next line dereferences the event without a null
    // check.
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(Services::LocalEngineAnalytics().FindLastEvent("TDM_level_quit")->data[3].second, EngineValue(int64_t{1}));
    const auto* hosted = Services::LocalHostedAnalytics().FindLastEvent("TDM_level_quit");
    ASSERT_NE(hosted, nullptr) << "both sinks";
    EXPECT_EQ(hosted->parameters.size(), 5u);
    // Resuming is the other half of the pause notification and must not add a second quit.
    World().SetApplicationPaused(false);
    StepFrames(1);
    EXPECT_EQ(count(), 1);
}
