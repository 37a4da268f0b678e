// The match screen's texts, countdowns and result banners, driven through frames.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/AmmoData.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "tests/support/LoadoutWorld.h"

namespace {

class MatchTexts : public torvex::test::LoadoutWorld {
protected:
    RoomUI& Screen() { return *Scene().Screen; }
    // The banner state as one line: background, Blue, Red, free (with its text), strip, scoreboard.
    std::string Banners() {
        RoomUI& s = Screen();
        std::string out;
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
    for (int i = 0; i < 6; ++i) {
        shown.push_back(Screen().WarmupToRoundStartShown() ? Screen().WarmupToRoundStartText() : "hidden");
        if (i == 1) Screen().StartWarmupToRoundStart(3);  // changes nothing while one shows
        StepSeconds(1.0f);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0", "hidden"}));
    Screen().StartWarmupToRoundStart(2);
    Screen().StopWarmUpToRoundStartCounter();
    EXPECT_FALSE(Screen().WarmupToRoundStartShown());
    StepSeconds(3.0f);
    EXPECT_FALSE(Screen().WarmupToRoundStartShown());
}

WORLD_TEST_F(MatchTexts, ABombRoundDrawShowsLateAndKeepsTheScoreboardClosed) {
    StartMatch();
    Screen().UpdateImage_WinScreen(3, true);
    StepFrames(1);
    EXPECT_FALSE(Screen().FreeBannerShown()) << "hidden on the next frame";
    StepSeconds(2.9f);
    EXPECT_FALSE(Screen().FreeBannerShown());
    StepSeconds(0.2f);
    EXPECT_EQ(Banners(), "W--F(DRAW)--");
    StepSeconds(5.0f);
    EXPECT_EQ(Banners(), "W--F(DRAW)--") << "it stays until the next round";
    Screen().UpdateImage_WinScreen(0, false);
    EXPECT_EQ(Banners(), "----S-");

    Screen().UpdateImage_WinScreen(1, true);
    StepSeconds(2.9f);
    EXPECT_EQ(Banners(), "----S-");
    StepSeconds(0.2f);
    EXPECT_EQ(Banners(), "WB----");
}

WORLD_TEST_F(MatchTexts, ATeamRoundResultOpensTheScoreboardOutsideTheTrainingRoom) {
    StartMatch();
    Screen().UpdateImage_WinScreen(2, false);
    Screen().UpdateImage_WinScreen(1, false);  // no second banner while one is pending
    StepSeconds(3.1f);
    EXPECT_EQ(Banners(), "--R--O") << "the scoreboard replaces the banner's background";

    Screen().UpdateImage_WinScreen(0, false);
    RoomController::Instance()->IsTutorialRoom = true;
    Screen().UpdateImage_WinScreen(2, false);
    StepSeconds(6.0f);
    EXPECT_EQ(Banners(), "W-R---");
}

WORLD_TEST_F(MatchTexts, TheFreeForAllBannerNamesTheWinnerOrNobody) {
    StartMatch();
    Screen().DeclareFFAWinner("Ann");
    EXPECT_EQ(Banners(), "W--F(Ann WON\n\n)--");
    StepSeconds(3.1f);
    EXPECT_EQ(Banners(), "-----O");
    Screen().UpdateImage_WinScreen(0, false);
    Screen().DeclareFFAWinner("");
    EXPECT_EQ(Banners(), "W--F(NO WINNER)--");
    StepFrames(1);
    EXPECT_EQ(Banners(), "-----O");
}
