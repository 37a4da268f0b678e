// The room server's record of a room's matches: who was in them, for how long, the kills credited
// as the receivers credit them, and how long it is kept after the room closes.
#include "platform/realtime/MatchLedger.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using realtime::LedgerMatch;
using realtime::MatchLedger;
using realtime::WinRule;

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
    // The master places the member, then he respawns.
    void PlacedRespawn(int32_t member) {
        ledger.AllowRespawn(kRoom, member);
        ledger.Respawn(kRoom, member);
    }
    // The member damages the victim and the victim reports his death by him.
    void Frag(int32_t killer, int32_t victim) {
        ledger.Damage(kRoom, killer, victim);
        ledger.Kill(kRoom, victim, killer);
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
    PlacedRespawn(3);
    ledger.Kill(kRoom, 3, 2, {9, false});  // not credited: no weapon of it is kept
    PlacedRespawn(3);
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
    PlacedRespawn(3);
    ledger.Kill(kRoom, 3, 2);  // no damage in this life: a death only
    PlacedRespawn(3);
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

// A dead member comes back only through the master's placement, once per placement: a pair that
// feeds one another kills with bare respawn reports gets one kill out of it.
TEST_F(Ledger, ARespawnCountsOnlyAfterTheMastersPlacement) {
    ledger.StartMatch(kRoom);
    for (int i = 0; i < 5; ++i) {
        Frag(2, 3);
        ledger.Respawn(kRoom, 3);
    }
    EXPECT_EQ(ledger.MatchesWith("B").front().Find("B")->Kills, 1);
    EXPECT_EQ(ledger.MatchesWith("C").front().Find("C")->Deaths, 1);

    ledger.AllowRespawn(kRoom, 3);
    ledger.Respawn(kRoom, 3);
    ledger.Respawn(kRoom, 3);  // the placement is used up
    Frag(2, 3);
    ledger.Respawn(kRoom, 3);
    Frag(2, 3);
    ledger.AllowRespawn(kRoom, 9);  // no such member
    ledger.EndMatch(kRoom);
    const LedgerMatch match = Only("B");
    EXPECT_EQ(match.Find("B")->Kills, 2);
    EXPECT_EQ(match.Find("C")->Deaths, 2);
}

// The winner by the rule the room had at the start, with each member's team as it stands at the
// end: a draw, and a leaver, win nothing.
TEST_F(Ledger, TheMatchIsWonByTheRuleOfItsRoomWithTheTeamsAtTheEnd) {
    const struct {
        const char* what;
        WinRule rule;
        std::vector<std::pair<int32_t, int32_t>> frags;  // killer, victim
        std::vector<int32_t> roundWinners;
        int32_t winningTeam;
        std::vector<std::string> winners;
    } cases[] = {
        // Teams: A (1) and B (2) Blue, C Red (2); D joins Blue and leaves, B moves to Red before the end.
        {"no rule", WinRule::None, {{1, 3}}, {}, 0, {}},
        {"team kills, Blue ahead", WinRule::MostTeamKills, {{1, 3}, {1, 3}, {3, 1}}, {}, 1, {"A"}},
        {"team kills, a teammate's death counts for the killer's team", WinRule::MostTeamKills, {{3, 1}, {1, 2}, {1, 2}}, {}, 1, {"A"}},
        {"team kills, Red ahead with the mover", WinRule::MostTeamKills, {{3, 1}}, {}, 2, {"B", "C"}},
        {"team kills, a draw", WinRule::MostTeamKills, {{1, 3}, {3, 1}}, {}, 0, {}},
        {"team kills, no kill", WinRule::MostTeamKills, {}, {}, 0, {}},
        {"round wins, Red ahead", WinRule::MostRoundWins, {{1, 3}, {1, 3}}, {1, 2, 2}, 2, {"B", "C"}},
        {"round wins, a draw", WinRule::MostRoundWins, {}, {1, 2}, 0, {}},
        {"top killer", WinRule::TopKiller, {{3, 1}, {3, 2}, {1, 3}}, {}, 0, {"C"}},
        {"top killers tied: the first to join", WinRule::TopKiller, {{3, 1}, {2, 3}}, {}, 0, {"B"}},
        {"top killer who left: the next", WinRule::TopKiller, {{4, 1}, {4, 2}, {3, 1}}, {}, 0, {"C"}},
        {"no kill, no top killer", WinRule::TopKiller, {}, {}, 0, {}},
    };
    int64_t room = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++room;
        ledger.OpenRoom(room);
        ledger.SetWinRule(room, c.rule);
        ledger.Join(room, 1, "A");
        ledger.Join(room, 2, "B");
        ledger.Join(room, 3, "C");
        ledger.SetMaster(room, 1);
        ledger.SetTeam(room, 1, 1);
        ledger.SetTeam(room, 2, 1);
        ledger.SetTeam(room, 3, 2);
        ledger.StartMatch(room);
        ledger.SetWinRule(room, WinRule::None);  // the next match's
        ledger.Join(room, 4, "D");
        ledger.SetTeam(room, 4, 1);
        for (const auto& [killer, victim] : c.frags) {
            ledger.Damage(room, killer, victim);
            ledger.Kill(room, victim, killer);
            ledger.AllowRespawn(room, victim);
            ledger.Respawn(room, victim);
        }
        for (const int32_t team : c.roundWinners) {
            ledger.SetDamageCounts(room, true);
            ledger.WinRound(room, team);
            ledger.WinRound(room, team);  // a repeat of the same round's end
            ledger.SetDamageCounts(room, false);
        }
        ledger.SetTeam(room, 2, 2);
        ledger.Leave(room, 4);
        ledger.EndMatch(room);
        const auto matches = ledger.MatchesWith("A");
        ASSERT_FALSE(matches.empty());
        const LedgerMatch& match = matches.back();
        EXPECT_EQ(match.Room, room);
        EXPECT_EQ(match.WinningTeam, c.winningTeam);
        EXPECT_EQ(match.Find("B")->Team, 2);
        std::vector<std::string> winners;
        for (const auto& player : match.Players) {
            if (player.Won) winners.push_back(player.Account);
        }
        EXPECT_EQ(winners, c.winners);
    }
}

}  // namespace
