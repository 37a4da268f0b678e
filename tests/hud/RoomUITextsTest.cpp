// The match screen's texts, countdowns and result banners, driven through frames.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "core/EventManager.h"
#include "core/events/EventCurrencyChange.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "match/RoomController.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/LoadoutWorld.h"

namespace {

// Drives the match screen frame by frame and reads back what it displays: countdowns, ammunition,
// result banners, cash, kill lines and the health group. Each test starts a match first, then
// calls the screen's methods directly or sends an event through EventManager, and steps time
// wherever the result depends on a running routine. Banners folds six visibility flags into one
// string, so one comparison also catches an element that should have stayed hidden.
class MatchTexts : public torvex::test::LoadoutWorld {
protected:
    RoomUI& Screen() { return *Scene().Screen; }
    // The banner state as one line: background, Blue, Red, free (with its text), strip, scoreboard.
    std::string Banners() {
        RoomUI& s = Screen();
        std::string out;
        // Each element keeps its place, with a dash when hidden. "W--F(DRAW)--" therefore means
        // the background and the free banner are up while both team banners, the score strip and
        // the scoreboard are not.
        out += s.WinImageShown() ? "W" : "-";
        out += s.BlueBannerShown() ? "B" : "-";
        out += s.RedBannerShown() ? "R" : "-";
        out += s.FreeBannerShown() ? "F(" + s.FreeBannerText() + ")" : "-";
        out += s.RoundScoresShown() ? "S" : "-";
        out += s.ScoreboardOpen() ? "O" : "-";
        return out;
    }
};

}  // namespace

WORLD_TEST_F(MatchTexts, TimersAndAmmunitionReadAsTheyShould) {
    StartMatch();
    // Zero and a negative time must both end the respawn countdown. Each pass shows 4 first, so
    // the second value also starts from a visible countdown.
    for (const int32_t none : {0, -3}) {
        Screen().UpdateText_RespawnTime(4);
        EXPECT_FALSE(Screen().RoundTimeShown());
        EXPECT_EQ(Screen().RespawnTimeText(), "4");
        Screen().UpdateText_RespawnTime(none);
        EXPECT_TRUE(Screen().RoundTimeShown()) << none;
        EXPECT_FALSE(Screen().RespawnTimeShown());
        EXPECT_EQ(Screen().RespawnTimeText(), "");
    }
    AmmoData ammo(30, 90, false);
    // The values differ from the constructed 30 and 90, so the text is seen to follow the current
    // amounts.
    ammo.ChangeAmmoSettings(7, 60);
    Screen().UpdateAmmoText(ammo);
    EXPECT_EQ(Screen().AmmoText(), "7 / 60");
    ammo.SetUnlimited(true);
    Screen().UpdateAmmoText(ammo);
    EXPECT_EQ(Screen().AmmoText(), "");
}

WORLD_TEST_F(MatchTexts, TheWarmUpCountdownShowsEachSecondThenHides) {
    StartMatch();
    Screen().StartWarmupToRoundStart(5);
    std::vector<std::string> shown;
    // Samples are taken at 0 to 5 seconds, before each step. The first already reads 4 for a
    // countdown of 5, so the numbers 4 to 0 fill five seconds and the sixth sample finds it
    // hidden.
    for (int i = 0; i < 6; ++i) {
        shown.push_back(Screen().WarmupToRoundStartShown() ? Screen().WarmupToRoundStartText() : "hidden");
        // A restart from 3 would make the third sample read 1 instead of 2.
        if (i == 1) Screen().StartWarmupToRoundStart(3);  // changes nothing while one shows
        StepSeconds(1.0f);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0", "hidden"}));
    Screen().StartWarmupToRoundStart(2);
    Screen().StopWarmUpToRoundStartCounter();
    EXPECT_FALSE(Screen().WarmupToRoundStartShown());
    // Three seconds outlast the two-second countdown, so a routine that survived the stop would
    // show up here.
    StepSeconds(3.0f);
    EXPECT_FALSE(Screen().WarmupToRoundStartShown());
}

WORLD_TEST_F(MatchTexts, ABombRoundDrawShowsLateAndKeepsTheScoreboardClosed) {
    StartMatch();
    // Result 3 is the draw, and the second argument marks a bomb round. The checks at about 2.9
    // and 3.1 seconds bracket a delay of three seconds.
    Screen().UpdateImage_WinScreen(3, true);
    StepFrames(1);
    EXPECT_FALSE(Screen().FreeBannerShown()) << "hidden on the next frame";
    StepSeconds(2.9f);
    EXPECT_FALSE(Screen().FreeBannerShown());
    StepSeconds(0.2f);
    EXPECT_EQ(Banners(), "W--F(DRAW)--");
    StepSeconds(5.0f);
    EXPECT_EQ(Banners(), "W--F(DRAW)--") << "it stays until the next round";
    // Result 0 clears the background and the banner and brings the score strip back, which is the
    // state the next result starts from.
    Screen().UpdateImage_WinScreen(0, false);
    EXPECT_EQ(Banners(), "----S-");

    // A Blue win in a bomb round waits just as long. The score strip stays until the banner
    // replaces it.
    Screen().UpdateImage_WinScreen(1, true);
    StepSeconds(2.9f);
    EXPECT_EQ(Banners(), "----S-");
    StepSeconds(0.2f);
    EXPECT_EQ(Banners(), "WB----");
}

WORLD_TEST_F(MatchTexts, ATeamRoundResultOpensTheScoreboardOutsideTheTrainingRoom) {
    StartMatch();
    // Result 2 is Red and 1 is Blue. The R in the outcome shows that the first call won, since the
    // second arrived while it was still pending.
    Screen().UpdateImage_WinScreen(2, false);
    Screen().UpdateImage_WinScreen(1, false);  // no second banner while one is pending
    StepSeconds(3.1f);
    EXPECT_EQ(Banners(), "--R--O") << "the scoreboard replaces the banner's background";

    Screen().UpdateImage_WinScreen(0, false);
    // With the training flag set, the background stays and the scoreboard does not open, even
    // after twice the usual three-second wait.
    RoomController::Instance()->IsTutorialRoom = true;
    Screen().UpdateImage_WinScreen(2, false);
    StepSeconds(6.0f);
    EXPECT_EQ(Banners(), "W-R---");
}

WORLD_TEST_F(MatchTexts, TheFreeForAllBannerNamesTheWinnerOrNobody) {
    StartMatch();
    // Unlike the team results, this banner is up at once. The scoreboard takes its place after
    // about three seconds.
    Screen().DeclareFFAWinner("Ann");
    EXPECT_EQ(Banners(), "W--F(Ann WON\n\n)--");
    StepSeconds(3.1f);
    EXPECT_EQ(Banners(), "-----O");
    Screen().UpdateImage_WinScreen(0, false);
    // With no winner there is nothing to read for long, so the scoreboard takes over on the very
    // next frame.
    Screen().DeclareFFAWinner("");
    EXPECT_EQ(Banners(), "W--F(NO WINNER)--");
    StepFrames(1);
    EXPECT_EQ(Banners(), "-----O");
}

WORLD_TEST_F(MatchTexts, CashChangesShowTheirSignAndFadeWhileANoChangeLeavesTheLine) {
    StartMatch();
    ui::Text& cash = *Screen().cashText;
    ui::Text& change = *Screen().addMoreCashText;
    // Shown as the local player's spawn shows them in a mode that buys with money.
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId)));
    Screen().ChangeCashPanelActivation(true);
    // The arguments are the new total, the amount and whether it was spent: 450 left after
    // spending 50 gives "-50" in red.
    EventManager::Send(EventCurrencyChange::Create(450, 50, true));
    EXPECT_EQ(cash.GetText(), "450");
    EXPECT_EQ(change.GetText(), "-50");
    EXPECT_EQ(glm::vec3(change.Color()), glm::vec3(RoomUI::kRed));
    // Halfway through a fade of about five seconds a linear one would stand near 0.5, so a value
    // above 0.9 tells the two curves apart.
    StepSeconds(2.5f);
    EXPECT_GT(change.Color().a, 0.9f) << "an in-flash fade holds at first";
    // An amount of 0 rewrites only the total. The fade of "-50" must not restart either: by the
    // last check it is 5.1 seconds old and gone, whereas a restarted one would be 2.6 seconds old
    // and still visible.
    EventManager::Send(EventCurrencyChange::Create(460, 0, false));
    EXPECT_EQ(cash.GetText(), "460");
    EXPECT_EQ(cash.Color().a, 1.0f);
    EXPECT_EQ(change.GetText(), "-50") << "no change, no change line";
    StepSeconds(2.6f);
    EXPECT_EQ(change.Color().a, 0.0f);
    EventManager::Send(EventCurrencyChange::Create(560, 100, false));
    EXPECT_EQ(change.GetText(), "+100");
    EXPECT_EQ(glm::vec3(change.Color()), glm::vec3(RoomUI::kGreen));
}

WORLD_TEST_F(MatchTexts, TheCashLineRoutineFadesInASecondUnlessTheModeBuysNothing) {
    StartMatch();
    RoomUI& screen = Screen();
    ui::Text& change = *screen.addMoreCashText;
    for (const bool buys : {true, false}) {
        SCOPED_TRACE(buys);
        screen.showCashText = buys;
        // Cleared first, so that any text found afterwards was written by the routine of this
        // pass.
        change.SetText("");
        // The text is checked before time is stepped, so the routine has to write it as soon as it
        // starts.
        screen.StartRoutine(screen.UpdateText_Cash("+300"));
        EXPECT_EQ(change.GetText(), buys ? "+300" : "");
        // This fade is linear over one second: half a second leaves an alpha near 0.5, and at 1.1
        // seconds the text is empty.
        StepSeconds(0.5f);
        if (buys) {
            EXPECT_NEAR(change.Color().a, 0.5f, 0.05f);
        }
        StepSeconds(0.6f);
        EXPECT_EQ(change.GetText(), "");
    }
}

WORLD_TEST_F(MatchTexts, AKillAnnouncementShowsThreeSecondsTheLastFadingAndANewOneRestarts) {
    StartMatch();
    RoomUI& screen = Screen();
    ui::Text& text = *screen.killedShowText;
    screen.UpdateText_KilledShow("Ann > Bob");
    EXPECT_TRUE(screen.showingKillText);
    EXPECT_TRUE(text.Enabled());
    EXPECT_EQ(text.GetText(), "Ann > Bob");
    EXPECT_EQ(glm::vec3(text.Color()), glm::vec3(screen.killSayTextColor));
    StepSeconds(1.5f);
    // The second announcement comes 1.5 seconds into the first one's three and must get its full
    // time.
    screen.UpdateText_KilledShow("Cid > Dan");
    // This is 3.4 seconds after the first announcement, whose end would have cleared the text had
    // its routine kept running.
    StepSeconds(1.9f);
    EXPECT_EQ(text.GetText(), "Cid > Dan");
    EXPECT_EQ(text.Color().a, 1.0f) << "two whole seconds opaque";
    // At 2.4 seconds the last second's fade has run for 0.4, which leaves an alpha of 0.6.
    StepSeconds(0.5f);
    EXPECT_NEAR(text.Color().a, 0.6f, 0.05f);
    StepSeconds(0.7f);
    EXPECT_FALSE(screen.showingKillText);
    EXPECT_FALSE(text.Enabled());
    EXPECT_EQ(text.GetText(), "");
}

WORLD_TEST_F(MatchTexts, TheHealthGroupFollowsTheLocalPlayersLifeAndTheTintHisTeam) {
    StartMatch();
    RoomUI& screen = Screen();
    engine::GameObject& group = *screen.HealthAndCashParent;
    EXPECT_FALSE(group.ActiveSelf()) << "hidden with the scene";
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId + 1)));
    EXPECT_FALSE(group.ActiveSelf()) << "someone else's spawn";
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId)));
    EXPECT_TRUE(group.ActiveSelf());
    // The killer's id and team come first, then the victim's. Only the victim's id may hide the
    // group, so both directions are sent.
    EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(kLocalId, PlayerTeam::BlueTeam, kLocalId + 1, PlayerTeam::RedTeam, 0, 0, 0)));
    EXPECT_TRUE(group.ActiveSelf()) << "the local player killed someone";
    EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(kLocalId + 1, PlayerTeam::RedTeam, kLocalId, PlayerTeam::BlueTeam, 0, 0, 0)));
    EXPECT_FALSE(group.ActiveSelf());

    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(kLocalId, PlayerTeam::RedTeam)));
    EXPECT_EQ(screen._healthIcon->Color(), screen.teroristColor);
    EXPECT_TRUE(screen.roundRedTeamHighlight->ActiveSelf());
    EXPECT_FALSE(screen.roundBlueTeamHighligt->ActiveSelf());
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(kLocalId + 1, PlayerTeam::BlueTeam)));
    EXPECT_EQ(screen._healthIcon->Color(), screen.teroristColor) << "another player's team";
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(kLocalId, PlayerTeam::BlueTeam)));
    EXPECT_EQ(screen._healthIcon->Color(), screen.counterColor);
    EXPECT_TRUE(screen.roundBlueTeamHighligt->ActiveSelf());
    EXPECT_FALSE(screen.roundRedTeamHighlight->ActiveSelf());

    // The first score goes to the counter text, the second to the teror text. Unequal numbers
    // reveal a swap.
    screen.UpdateRoundScorePanel(3, 12);
    EXPECT_EQ(screen.roundCounterScoreText->GetText(), "3");
    EXPECT_EQ(screen.roundTerorScoreText->GetText(), "12");
}

WORLD_TEST_F(MatchTexts, TheTrainingModeKeepsTheHealthGroupHidden) {
    // The mode has to be set before the match starts. The same spawn event that shows the group in
    // the default mode must leave it hidden here.
    Mode = GameModeTypes::TUTORIAL;
    StartMatch();
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId)));
    EXPECT_FALSE(Screen().HealthAndCashParent->ActiveSelf());
}

WORLD_TEST_F(MatchTexts, AnAmmunitionChangeAndAWeaponSwitchRewriteTheAmmoText) {
    StartMatch();
    AmmoData ammo(30, 90, false);
    ammo.ChangeAmmoSettings(12, 48);
    EventManager::Send(EventWeaponAmmoChange::Create(&ammo));
    EXPECT_EQ(Screen().AmmoText(), "12 / 48");
    // The switch event carries the melee weapon the local player really holds. The text read "12 /
    // 48" just before, so its emptying comes from the switch.
    const auto knife = LocalInventory().CarriedWeapons.at(SlotTypes::Melee);
    EventManager::Send(EventStartWeaponSwitch::Create(knife));
    EXPECT_EQ(Screen().AmmoText(), "") << "the knife's ammunition is unlimited";
}

WORLD_TEST_F(MatchTexts, LeavingOutsideARoomGoesToTheMenuBehindTheExitCover) {
    // Added in this order so that MainMenu has index 2, which the last check relies on. The scenes
    // are empty because only the change of scene matters.
    for (const char* name : {"Init", "Loading", "MainMenu"}) World().Scenes().AddScene(name, [](engine::World&) {});
    StartMatch();
    // The pause menu and then the scoreboard are opened so that LeaveRoom has both to close.
    Screen().Click_PauseButton();
    Scene().Screen->UpdateImage_WinScreen(1, false);
    StepSeconds(3.1f);
    ASSERT_TRUE(Screen().ScoreboardOpen());
    Screen().LeaveRoom();
    EXPECT_FALSE(Screen().ScoreboardOpen());
    EXPECT_FALSE(Screen().pauseMenuIsOpen);
    EXPECT_TRUE(RoomLoadingCanvas::ExitPanelShown());
    EXPECT_NE(Logs().Dump().find("disconnected"), std::string::npos);
    // The exit cover was already up before this frame, which carries out the scene change.
    StepFrames(1);
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 2) << "the main menu";
}
