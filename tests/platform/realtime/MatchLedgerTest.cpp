// The room server's record of a room's matches: who was in them, for how long, the kills credited
// as the receivers credit them, and how long it is kept after the room closes.
#include "platform/realtime/MatchLedger.h"

#include <gtest/gtest.h>

namespace {

using realtime::LedgerMatch;
using realtime::MatchLedger;

constexpr int64_t kRoom = 7;

class Ledger : public testing::Test {
protected:
    void SetUp() override {
        ledger.SetNow(0.0);
        ledger.OpenRoom(kRoom);
        ledger.Join(kRoom, 1, "A");
        ledger.SetMaster(kRoom, 1);
        ledger.Join(kRoom, 2, "B");
        ledger.Join(kRoom, 3, "C");
    }
    LedgerMatch Only(const std::string& account) const {
        const auto matches = ledger.MatchesWith(account);
        EXPECT_EQ(matches.size(), 1u) << account;
        return matches.empty() ? LedgerMatch{} : matches.front();
    }

    MatchLedger ledger;
};

// The missions read each kill's weapon and head shot, and the mode and privacy the room had when
// the match began: values written after the start are the next match's.
TEST_F(Ledger, AMatchKeepsEachKillsWeaponAndTheRoomAsItWasAtTheStart) {
    ledger.SetMode(kRoom, "FFA");
    ledger.SetPrivate(kRoom, true);
    ledger.StartMatch(kRoom);
    ledger.SetMode(kRoom, "TDM");
    ledger.SetPrivate(kRoom, false);
    ledger.Damage(kRoom, 2, 3);
    ledger.Kill(kRoom, 3, 2, {7, true});
    ledger.Respawn(kRoom, 3);
    ledger.Kill(kRoom, 3, 2, {9, false});  // not credited: no weapon of it is kept
    ledger.Respawn(kRoom, 3);
    ledger.Damage(kRoom, 2, 3);
    ledger.Kill(kRoom, 3, 2, {4, false});
    ledger.EndMatch(kRoom);
    ledger.StartMatch(kRoom);
    ledger.EndMatch(kRoom);
    const auto matches = ledger.MatchesWith("B");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].Mode, "FFA");
    EXPECT_TRUE(matches[0].PrivateRoom);
    const auto* b = matches[0].Find("B");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->KillList.size(), 2u);
    EXPECT_EQ(b->KillList[0].WeaponId, 7);
    EXPECT_TRUE(b->KillList[0].Headshot);
    EXPECT_EQ(b->KillList[1].WeaponId, 4);
    EXPECT_FALSE(b->KillList[1].Headshot);
    EXPECT_EQ(matches[1].Mode, "TDM");
    EXPECT_FALSE(matches[1].PrivateRoom);
    EXPECT_TRUE(matches[1].Find("B")->KillList.empty());
}

TEST_F(Ledger, AKillIsCreditedOnlyToAKillerWhoDamagedTheVictimInThisLife) {
    ledger.StartMatch(kRoom);
    ledger.Damage(kRoom, 2, 3);
    ledger.Kill(kRoom, 3, 2);  // credited
    ledger.Kill(kRoom, 3, 2);  // a dead victim's repeat
    ledger.Respawn(kRoom, 3);
    ledger.Kill(kRoom, 3, 2);  // no damage in this life: a death only
    ledger.Respawn(kRoom, 3);
    ledger.Damage(kRoom, 1, 2);
    ledger.SetDamageCounts(kRoom, false);  // the round is over
    ledger.Damage(kRoom, 3, 2);
    ledger.Kill(kRoom, 2, 3);  // 3's damage came too late
    ledger.EndMatch(kRoom);
    ledger.Kill(kRoom, 1, 1);  // after the end
    const LedgerMatch match = Only("A");
    EXPECT_TRUE(match.Ended);
    EXPECT_EQ(match.Rounds, 1);
    EXPECT_EQ(match.MasterAccount, "A");
    const struct {
        const char* account;
        int32_t kills;
        int32_t deaths;
    } expected[] = {{"A", 0, 0}, {"B", 1, 1}, {"C", 0, 2}};
    for (const auto& e : expected) {
        const auto* player = match.Find(e.account);
        ASSERT_NE(player, nullptr) << e.account;
        EXPECT_EQ(player->Kills, e.kills) << e.account;
        EXPECT_EQ(player->Deaths, e.deaths) << e.account;
    }
}

TEST_F(Ledger, MembersAreTimedAndALeaverIsKeptAfterTheRoomClosesUntilTheGracePeriodEnds) {
    ledger.Kill(kRoom, 3, 3);  // before any match: nothing
    EXPECT_TRUE(ledger.MatchesWith("A").empty());
    ledger.SetNow(10.0);
    ledger.StartMatch(kRoom);
    ledger.SetNow(40.0);
    ledger.Leave(kRoom, 3);
    ledger.SetNow(50.0);
    ledger.Join(kRoom, 4, "C");  // back under a new member id, then gone again
    ledger.SetNow(60.0);
    ledger.Leave(kRoom, 4);
    ledger.SetMaster(kRoom, 2);
    ledger.Join(kRoom, 5, "D");
    ledger.SetNow(100.0);
    ledger.EndMatch(kRoom);
    ledger.Leave(kRoom, 1);  // after the end: not a leaver
    LedgerMatch match = Only("C");
    EXPECT_EQ(match.MasterAccount, "B");
    EXPECT_DOUBLE_EQ(match.Find("A")->Seconds, 90.0);
    EXPECT_FALSE(match.Find("A")->LeftMidMatch);
    EXPECT_DOUBLE_EQ(match.Find("C")->Seconds, 40.0);
    EXPECT_TRUE(match.Find("C")->LeftMidMatch);
    EXPECT_DOUBLE_EQ(match.Find("D")->Seconds, 40.0);

    ledger.Leave(kRoom, 2);
    ledger.Leave(kRoom, 5);
    ledger.CloseRoom(kRoom);
    ledger.SetNow(100.0 + MatchLedger::kGraceSeconds);
    EXPECT_TRUE(Only("C").Ended) << "readable through the grace period";
    ledger.SetNow(101.0 + MatchLedger::kGraceSeconds);
    EXPECT_TRUE(ledger.MatchesWith("C").empty());
    ledger.Expire();
    EXPECT_TRUE(ledger.MatchesWith("C").empty());
}

TEST_F(Ledger, ARoomClosedMidMatchNeverEndsItAndANewStartIsTheNextMatch) {
    ledger.StartMatch(kRoom);
    ledger.StartMatch(kRoom);  // one match runs at a time
    ledger.EndMatch(kRoom);
    ledger.EndMatch(kRoom);
    ledger.StartMatch(kRoom);
    ledger.Leave(kRoom, 1);
    ledger.Leave(kRoom, 2);
    ledger.Leave(kRoom, 3);
    ledger.CloseRoom(kRoom);
    const auto matches = ledger.MatchesWith("B");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].Match, 1);
    EXPECT_TRUE(matches[0].Ended);
    EXPECT_EQ(matches[1].Match, 2);
    EXPECT_FALSE(matches[1].Ended);
    EXPECT_TRUE(matches[1].Find("B")->LeftMidMatch);
    EXPECT_FALSE(ledger.IsRunning(kRoom));
}

}  // namespace
