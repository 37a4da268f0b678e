// A scripted match counted and merged into a stored profile: running averages from the counts
// before this match, weapon periods, never-fired weapons, kills of and by others, time in hours.
#include "backend/ProfileMatchCount.h"

#include <string>

#include <gtest/gtest.h>

#include "core/JsonHelper.h"

namespace {

constexpr int32_t kLocal = 1;

TEST(ProfileMatchCount, AScriptedMatchMergesIntoTheStoredProfile) {
    ProfileData profile = DeserializeProfileData(
        "{\"Kill\":5,\"Death\":3,\"Win\":1,\"Lose\":1,\"Match\":2,\"Headshot\":1,\"ShotAccuracy\":0.125,"
        "\"TimePlayed\":0.25,\"UsedWeapons\":{\"7\":{\"weaponID\":7,\"UseCount\":1,\"Accuracy\":0.25,\"Kill\":2},"
        "\"9\":{\"weaponID\":9,\"UseCount\":1,\"Accuracy\":1.0,\"Kill\":4}}}");
    ProfileMatchCount match;
    match.StartPlaying(10.0f);
    match.StartPlaying(99.0f);  // only the first start counts

    match.SetCurrentWeapon(7);
    for (int i = 0; i < 4; ++i) match.CountShot(false);
    match.CountHit();
    match.CountHit();
    match.CountKill(kLocal, 2, 7, true, kLocal, profile);

    match.SetCurrentWeapon(12);  // closes weapon 7 at 2 / 4
    match.CountShot(true);
    match.CountShot(true);
    for (int i = 0; i < 7; ++i) match.CountHit();
    match.CountKill(2, kLocal, 5, false, kLocal, profile);   // killed by an enemy: a death
    match.CountKill(2, 3, 5, true, kLocal, profile);         // others' kill: nothing
    match.CountKill(kLocal, kLocal, 12, false, kLocal, profile);  // self-kill: a death, no kill
    match.CountKill(kLocal, 4, 30, false, kLocal, profile);  // never drawn: a kill, no weapon kill

    match.SetCurrentWeapon(9);   // closes 12 at 7 / 14; 9 is never fired
    match.SetCurrentWeapon(20);  // never fired and not in the profile
    match.EndMatch(MatchResult::Won, 1810.0f, profile);

    EXPECT_EQ(JsonHelper::Serialize(profile),
              "{\"Kill\":7,\"StatisticsKill\":0,\"Death\":5,\"StatisticsDeath\":0,\"Win\":2,\"Lose\":1,\"Match\":3,"
              "\"Headshot\":2,\"ShotAccuracy\":0.25,\"TimePlayed\":0.75,\"UsedWeapons\":{"
              "\"7\":{\"weaponID\":7,\"skinID\":0,\"Level\":1,\"UseCount\":2,\"Accuracy\":0.375,\"Kill\":3},"
              "\"9\":{\"weaponID\":9,\"skinID\":0,\"Level\":1,\"UseCount\":2,\"Accuracy\":0.5,\"Kill\":4},"
              "\"12\":{\"weaponID\":12,\"skinID\":0,\"Level\":1,\"UseCount\":1,\"Accuracy\":0.5,\"Kill\":0}}}");
}

TEST(ProfileMatchCount, AMatchWithoutShotsOrPlayKeepsTheAveragesAndStillCounts) {
    struct Case {
        MatchResult result;
        int32_t win, lose;
    };
    for (const Case& c : {Case{MatchResult::Draft, 0, 0}, Case{MatchResult::Lost, 0, 1}, Case{MatchResult::Won, 1, 0}}) {
        ProfileData profile;
        profile.ShotAccuracy = 0.5f;
        profile.Match = 4;
        ProfileMatchCount match;
        match.SetCurrentWeapon(7);
        match.EndMatch(c.result, 500.0f, profile);
        EXPECT_EQ(profile.ShotAccuracy, 0.5f);
        EXPECT_EQ(profile.TimePlayed, 0.0f) << "play never started";
        EXPECT_EQ(profile.Match, 5);
        EXPECT_EQ(profile.Win, c.win);
        EXPECT_EQ(profile.Lose, c.lose);
        EXPECT_TRUE(profile.UsedWeapons.empty());
    }
}

}  // namespace
