// The game's reading of relayed calls and room values for the room server's ledger: the master's
// "State" starts and ends a match, and a hit counts only as the receivers would take it.
#include "backend/WeaponWireRecord.h"
#include "boot/MatchLedgerObserver.h"
#include "core/GameEnums.h"
#include "core/Ruvelle_Library.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kRoom = 3;

class LedgerObserver : public testing::Test {
protected:
    void SetUp() override {
        ledger.OpenRoom(kRoom);
        for (int32_t member = 1; member <= 3; ++member) ledger.Join(kRoom, member, "account-" + std::to_string(member));
        ledger.SetMaster(kRoom, 1);
    }
    void State(GameStates state) { observer.OnRoomValues(ledger, kRoom, {{"State", static_cast<int32_t>(state)}}); }
    void Call(int32_t sender, int32_t viewId, const std::string& name, std::vector<realtime::Value> values) {
        observer.OnCall(ledger, {kRoom, sender, sender == 1, viewId, name, values});
    }
    void Hit(int32_t sender, int32_t shooter, int32_t victim, bool record = true) {
        Call(sender, victim * 1000 + 1, "RPC_DamagePlayer",
             {shooter, record ? realtime::Value(realtime::Bytes{1}) : realtime::Value(std::monostate{}), uint8_t{0}});
    }
    // The master's placement of the player, which his next respawn needs.
    void Place(int32_t sender, int32_t player) { Call(sender, 100, "RPC_SetPlayerPosition", {player, uint8_t{4}}); }
    void Death(int32_t sender, int32_t victim, int32_t killer) {
        Call(sender, victim * 1000 + 1, "RPC_KillPlayer", {killer, std::monostate{}, uint8_t{0}});
        Place(1, victim);
        Call(sender, victim * 1000 + 1, "RPC_PlayerRespawn", {});
    }
    void Team(int32_t member, realtime::Value team) {
        observer.OnMemberProperties(ledger, kRoom, member, {{"PlayerTeam", team}});
    }
    std::vector<std::string> Winners() {
        const auto matches = ledger.MatchesWith("account-1");
        std::vector<std::string> winners;
        if (matches.empty()) return winners;
        for (const auto& player : matches.back().Players) {
            if (player.Won) winners.push_back(player.Account);
        }
        return winners;
    }
    int32_t KillsOf(int32_t member) {
        const auto matches = ledger.MatchesWith("account-" + std::to_string(member));
        return matches.empty() ? -1 : matches.back().Find("account-" + std::to_string(member))->Kills;
    }

    realtime::MatchLedger ledger;
    MatchLedgerObserver observer;
};

TEST_F(LedgerObserver, TheStateStartsAndEndsTheMatch) {
    State(GameStates::WarpUp);
    EXPECT_FALSE(ledger.IsRunning(kRoom)) << "the warm-up is not the match";
    State(GameStates::Playing);
    EXPECT_TRUE(ledger.IsRunning(kRoom));
    observer.OnRoomValues(ledger, kRoom, {{"State", std::string("8")}});
    EXPECT_TRUE(ledger.IsRunning(kRoom)) << "a state that is no number changes nothing";
    State(GameStates::GameEnd);
    EXPECT_FALSE(ledger.IsRunning(kRoom));
    ASSERT_EQ(ledger.MatchesWith("account-2").size(), 1u);
    EXPECT_TRUE(ledger.MatchesWith("account-2").front().Ended);
}

TEST_F(LedgerObserver, OnlyTheHitsAndDeathsTheReceiversTakeCountTowardsAKill) {
    State(GameStates::Playing);
    const struct {
        const char* what;
        int32_t sender;
        int32_t shooter;
        bool record;
        int32_t deathSender;  // who reports the death of member 3 naming the shooter
        int32_t kills;        // the shooter's count after it
    } cases[] = {
        {"a hit and the victim's report", 2, 2, true, 3, 1},
        {"a hit sent by another member than its shooter", 2, 1, true, 3, 0},
        {"a hit without a weapon record on someone else", 2, 2, false, 3, 1},
        {"a report sent by someone else than the victim", 2, 2, true, 2, 1},
        {"the master's bomb", 1, 2, true, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Hit(c.sender, c.shooter, 3, c.record);
        Death(c.deathSender, 3, c.shooter);
        if (c.deathSender != 3) Death(3, 3, 3);  // he dies by his own hand: the hit is spent
        EXPECT_EQ(KillsOf(c.shooter), c.kills);
    }
    // A record of another custom type is no hit the receivers take.
    Call(2, 3 * 1000 + 1, "RPC_DamagePlayer", {int32_t{2}, realtime::CustomValue{7, realtime::Bytes{1}}, uint8_t{0}});
    Death(3, 3, 2);
    EXPECT_EQ(KillsOf(2), 2);
    State(GameStates::RoundEnd);
    Hit(2, 2, 3);
    Death(3, 3, 2);
    EXPECT_EQ(KillsOf(2), 2) << "a hit after the round's end credits nothing";
}

// A kill keeps the death report's weapon and head shot; the lobby's mode byte and private flag
// reach the match that starts after them, a mode no mission names as unknown.
TEST_F(LedgerObserver, AKillKeepsItsWeaponAndTheMatchTheRoomsModeAndPrivacy) {
    using Room = Ruvelle::Ruvelle_Library::RoomProperties;
    WeaponWireRecord rifle;
    rifle.WeaponId = 5;
    const auto bytes = rifle.Encode();
    const struct {
        const char* what;
        realtime::Value mode;
        int32_t privateFlag;
        realtime::Value weapon;
        uint8_t bodyPart;
        std::string expectedMode;
        bool expectedPrivate;
        int32_t expectedWeapon;
        bool expectedHeadshot;
    } cases[] = {
        {"a public free-for-all headshot", uint8_t{1}, 0, realtime::Bytes(bytes.begin(), bytes.end()), 3, "FFA", false, 5, true},
        {"the avatars' own form: the weapon record as the room's custom type", uint8_t{0}, 0,
         realtime::CustomValue{WeaponWireRecord::kCustomTypeCode, realtime::Bytes(bytes.begin(), bytes.end())}, 2, "TDM", false, 5, false},
        {"a private bomb match, body hit", uint8_t{2}, 1, realtime::Bytes(bytes.begin(), bytes.end()), 1, "DEFUSE", true, 5, false},
        {"the tutorial, a short weapon record", uint8_t{4}, 0, realtime::Bytes{5, 1}, 3, "", false, 0, true},
        {"a mode that is no byte, no record", std::string("TDM"), 0, std::monostate{}, 0, "", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        observer.OnRoomValues(ledger, kRoom, {{Room::GameMode, c.mode}, {Room::IsPrivateRoom, c.privateFlag}});
        State(GameStates::Playing);
        Hit(2, 2, 3);
        Call(3, 3 * 1000 + 1, "RPC_KillPlayer", {int32_t{2}, c.weapon, c.bodyPart});
        Place(1, 3);
        Call(3, 3 * 1000 + 1, "RPC_PlayerRespawn", {});
        State(GameStates::GameEnd);
        const auto matches = ledger.MatchesWith("account-2");
        ASSERT_FALSE(matches.empty());
        EXPECT_EQ(matches.back().Mode, c.expectedMode);
        EXPECT_EQ(matches.back().PrivateRoom, c.expectedPrivate);
        const auto& kills = matches.back().Find("account-2")->KillList;
        ASSERT_EQ(kills.size(), 1u);
        EXPECT_EQ(kills[0].WeaponId, c.expectedWeapon);
        EXPECT_EQ(kills[0].Headshot, c.expectedHeadshot);
    }
}

// Two members feeding each other kills: the victim's respawn counts only once the master placed
// him, and only the master's placement (on the session's view) does.
TEST_F(LedgerObserver, AVictimComesBackOnlyThroughTheMastersPlacement) {
    State(GameStates::Playing);
    for (int i = 0; i < 4; ++i) {
        Hit(2, 2, 3);
        Call(3, 3 * 1000 + 1, "RPC_KillPlayer", {int32_t{2}, std::monostate{}, uint8_t{0}});
        if (i == 1) Place(2, 3);                                           // not the master
        if (i == 2) Call(1, 2 * 1000 + 1, "RPC_SetPlayerPosition", {int32_t{3}, uint8_t{4}});  // an avatar's view
        if (i == 3) Call(1, 100, "RPC_SetPlayerPosition", {int32_t{3}});  // no spawn point
        Call(3, 3 * 1000 + 1, "RPC_PlayerRespawn", {});
    }
    EXPECT_EQ(KillsOf(2), 1);
    Place(1, 3);
    Call(3, 3 * 1000 + 1, "RPC_PlayerRespawn", {});
    Hit(2, 2, 3);
    Call(3, 3 * 1000 + 1, "RPC_KillPlayer", {int32_t{2}, std::monostate{}, uint8_t{0}});
    EXPECT_EQ(KillsOf(2), 2);
}

// The lobby's mode picks the winner's rule; the members' "PlayerTeam" bytes their teams, and the
// master's "WhoWin" with each round's end the bomb mode's round winners.
TEST_F(LedgerObserver, TheModeTheTeamsAndTheRoundWinnersDecideWhoWon) {
    using Room = Ruvelle::Ruvelle_Library::RoomProperties;
    const auto roundEnd = [&](realtime::Value winner) {
        State(GameStates::RoundStart);
        observer.OnRoomValues(ledger, kRoom, {{"State", static_cast<int32_t>(GameStates::RoundEnd)}, {"WhoWin", winner}});
    };
    const struct {
        const char* what;
        realtime::Value mode;
        std::function<void()> play;
        std::vector<std::string> winners;
    } cases[] = {
        {"team deathmatch: Blue's kill", uint8_t{0}, [&] { Hit(1, 1, 3); Death(3, 3, 1); }, {"account-1", "account-2"}},
        {"the modes without a class of their own play team deathmatch", uint8_t{6}, [&] { Hit(3, 3, 1); Death(1, 1, 3); }, {"account-3"}},
        {"team deathmatch with no kill: a draw", uint8_t{0}, [] {}, {}},
        {"free-for-all: the top killer", uint8_t{1}, [&] { Hit(3, 3, 2); Death(2, 2, 3); }, {"account-3"}},
        {"bomb: Red wins two rounds of three", uint8_t{2},
         [&] { roundEnd(int32_t{2}); roundEnd(int32_t{1}); roundEnd(int32_t{2}); }, {"account-3"}},
        {"bomb: a round end without a winner, or one that is no team, counts none", uint8_t{2},
         [&] { roundEnd(int32_t{1}); roundEnd(std::monostate{}); roundEnd(int32_t{9}); roundEnd(uint8_t{2}); }, {"account-1", "account-2"}},
        {"bomb: rounds tied", uint8_t{2}, [&] { roundEnd(int32_t{1}); roundEnd(int32_t{2}); }, {}},
        {"the tutorial: nobody", uint8_t{4}, [&] { Hit(1, 1, 3); Death(3, 3, 1); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        observer.OnRoomValues(ledger, kRoom, {{Room::GameMode, c.mode}});
        Team(1, uint8_t{1});
        Team(2, uint8_t{1});
        Team(3, uint8_t{2});
        State(GameStates::Playing);
        c.play();
        State(GameStates::GameEnd);
        EXPECT_EQ(Winners(), c.winners);
    }
    // A team that is no byte, or no team, leaves the member on none.
    observer.OnRoomValues(ledger, kRoom, {{Room::GameMode, uint8_t{0}}});
    Team(1, int32_t{1});
    Team(2, uint8_t{7});
    Team(3, uint8_t{2});
    State(GameStates::Playing);
    Hit(1, 1, 3);
    Death(3, 3, 1);
    Hit(2, 2, 3);
    Death(3, 3, 2);
    State(GameStates::GameEnd);
    EXPECT_TRUE(Winners().empty()) << "the kills of members on no team win nothing";
    EXPECT_EQ(ledger.MatchesWith("account-1").back().Find("account-2")->Team, 0);
}

}  // namespace
