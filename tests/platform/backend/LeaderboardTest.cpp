/*
 * Checks the ranking of players by a statistic: paging, the window around one player, the weekly
 * and monthly boards, and refused requests. The fixture creates five players with known kills, and
 * the tests add more kills or move the clock before reading a board again. Helpers turn each
 * returned row into a short string, so a whole page is compared in one line with its order, values
 * and positions.
 */
#include "tests/platform/backend/BackendTestSupport.h"

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;

class BackendLeaderboard : public ::testing::Test {
protected:
    // Kills 5, 12, 12, 0, 7: the board is p1, p2 (equal, older account first), p4, p0, p3.
    void SetUp() override {
        const int32_t kills[] = {5, 12, 12, 0, 7};
        for (int i = 0; i < 5; ++i) {
            players.push_back(server.Login("TX-p" + std::to_string(i)));
            // The name carries the player's index, which lets Rows check that each row has the
            // right name for its id.
            ASSERT_TRUE(server->UpdateDisplayName(players.back().SessionTicket, {"Name" + std::to_string(i), {}}).Ok());
            AddKills(i, kills[i]);
        }
    }

    // Adds to the running total rather than setting it: p3 starts at 0 and stands at 20 after a
    // call with 20. The ASSERT ends just this helper, so the calling test goes on after a failure.
    void AddKills(int player, int32_t kills) {
        auto r = server->RunAccountTransaction(players[static_cast<size_t>(player)].SessionTicket, "TestKills", {},
                                               [&](platform::backend::AccountTransaction& t) -> platform::backend::BackendResult<nlohmann::json> {
                                                   auto v = t.AddToStatistic("Kill", kills);
                                                   if (!v) return v.Error();
                                                   return nlohmann::json(v.Value());
                                               });
        ASSERT_TRUE(r.Ok()) << r.Error().Report();
    }

    // "p<i>:<value>@<position>" for each row.
    std::vector<std::string> Rows(const std::vector<platform::backend::LeaderboardEntry>& rows) const {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            // An id that matches no player keeps -1, and the name check below then fails against
            // "Name-1".
            int index = -1;
            for (size_t i = 0; i < players.size(); ++i) {
                if (players[i].PlayerId == row.PlayerId) index = static_cast<int>(i);
            }
            EXPECT_EQ(row.DisplayName, "Name" + std::to_string(index));
            out.push_back("p" + std::to_string(index) + ":" + std::to_string(row.StatValue) + "@" +
                          std::to_string(row.Position));
        }
        return out;
    }

    // A failed request is recorded as a test failure and gives an empty list, so the caller's
    // comparison can still run. Player 0 asks, whichever board is read.
    std::vector<std::string> Page(const std::string& board, int32_t start, int32_t count) const {
        auto r = server->GetLeaderboard(players[0].SessionTicket, {board, start, count});
        EXPECT_TRUE(r.Ok()) << (r.Ok() ? "" : r.Error().Report());
        return r.Ok() ? Rows(r.Value()) : std::vector<std::string>{};
    }

    // Player 0's ticket is used even when the window is about someone else; the request's player
    // id picks the centre.
    std::vector<std::string> Around(int player, int32_t count, const std::string& board = "Kill") const {
        auto r = server->GetLeaderboardAroundPlayer(players[0].SessionTicket,
                                                    {board, players[static_cast<size_t>(player)].PlayerId, count});
        EXPECT_TRUE(r.Ok()) << (r.Ok() ? "" : r.Error().Report());
        return r.Ok() ? Rows(r.Value()) : std::vector<std::string>{};
    }

    // The tests go from 12 June to 1 July with the tickets from SetUp, so sessions need a lifetime
    // far longer than those 19 days.
    TestBackend server{":memory:", std::chrono::hours(24 * 365)};
    std::vector<platform::backend::LoginResult> players;
};

using Strings = std::vector<std::string>;

TEST_F(BackendLeaderboard, PagesFollowTheRanking) {
    EXPECT_EQ(Page("Kill", 0, 2), (Strings{"p1:12@0", "p2:12@1"}));
    EXPECT_EQ(Page("Kill", 2, 2), (Strings{"p4:7@2", "p0:5@3"}));
    EXPECT_EQ(Page("Kill", 4, 10), (Strings{"p3:0@4"}));
    // Five players fill positions 0 to 4, so a start of 5 is past the end and gives an empty page,
    // not an error.
    EXPECT_EQ(Page("Kill", 5, 10), Strings{});
}

TEST_F(BackendLeaderboard, AroundAPlayerKeepsThePlayerNearTheMiddle) {
    // With p4 at position 2, three rows cover 1 to 3. Near the ends the window slides instead of
    // shrinking: position 0 gives 0 to 2, and position 4 gives 2 to 4.
    EXPECT_EQ(Around(4, 3), (Strings{"p2:12@1", "p4:7@2", "p0:5@3"}));
    EXPECT_EQ(Around(1, 3), (Strings{"p1:12@0", "p2:12@1", "p4:7@2"}));
    EXPECT_EQ(Around(3, 3), (Strings{"p4:7@2", "p0:5@3", "p3:0@4"}));
    EXPECT_EQ(Around(0, 10).size(), 5u);

    // An empty player id means the caller, here p4.
    auto own = server->GetLeaderboardAroundPlayer(players[4].SessionTicket, {"Kill", "", 1});
    ASSERT_TRUE(own.Ok());
    EXPECT_EQ(Rows(own.Value()), (Strings{"p4:7@2"}));
    auto unknown = server->GetLeaderboardAroundPlayer(players[0].SessionTicket, {"Kill", "FFFFFFFFFFFFFFFF", 3});
    EXPECT_EQ(unknown.Error().Code, BackendErrorCode::AccountNotFound);
}

TEST_F(BackendLeaderboard, WeeklyAndMonthlyBoardsRestartAtTheirPeriod) {
    // Set up on Wednesday 2024-06-12: every kill so far counts this week and this month.
    EXPECT_EQ(Page("KillWeekly", 0, 2), (Strings{"p1:12@0", "p2:12@1"}));

    server.SetTime(Utc(2024, 6, 16, 23, 59, 59));  // Sunday: still the same week
    AddKills(3, 20);
    EXPECT_EQ(Page("KillWeekly", 0, 1), (Strings{"p3:20@0"}));

    server.SetTime(Utc(2024, 6, 17));  // Monday 00:00 UTC
    // Read before anyone scores in the new week: all five players are still listed, at zero, and
    // the tie falls back to account order.
    EXPECT_EQ(Page("KillWeekly", 0, 5), (Strings{"p0:0@0", "p1:0@1", "p2:0@2", "p3:0@3", "p4:0@4"}));
    AddKills(0, 2);
    EXPECT_EQ(Page("KillWeekly", 0, 1), (Strings{"p0:2@0"})) << "a new week counts from zero";
    // The week has changed but the month has not, so p3 keeps the 20 kills from Sunday.
    EXPECT_EQ(Page("KillMonthly", 0, 2), (Strings{"p3:20@0", "p1:12@1"}));
    EXPECT_EQ(Around(0, 1, "KillWeekly"), (Strings{"p0:2@0"}));

    server.SetTime(Utc(2024, 7, 1));
    EXPECT_EQ(Page("KillMonthly", 0, 1), (Strings{"p0:0@0"}));
    EXPECT_EQ(Page("Kill", 0, 2), (Strings{"p3:20@0", "p1:12@1"})) << "the all-time board never restarts";
}

TEST_F(BackendLeaderboard, PeriodicStatisticsFollowOnlyTheirSource) {
    auto r = server->RunAccountTransaction(players[0].SessionTicket, "TestWrite", {},
                                           [](platform::backend::AccountTransaction& t) -> platform::backend::BackendResult<nlohmann::json> {
                                               // KillWeekly is derived from Kill, so a direct write
                                               // is refused, and returning the error from the body
                                               // makes it the result of the whole transaction.
                                               auto set = t.SetStatistic("KillWeekly", 99);
                                               if (!set) return set.Error();
                                               return nlohmann::json();
                                           });
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, BackendErrorCode::InvalidParams);
}

TEST_F(BackendLeaderboard, BadPageRequestsAreRefused) {
    const std::string ticket = players[0].SessionTicket;
    for (const platform::backend::LeaderboardRequest& request :
         {platform::backend::LeaderboardRequest{"Elo", 0, 10}, platform::backend::LeaderboardRequest{"Kill", 0, 0},
          platform::backend::LeaderboardRequest{"Kill", 0, 101}, platform::backend::LeaderboardRequest{"Kill", -1, 10}}) {
        auto r = server->GetLeaderboard(ticket, request);
        ASSERT_FALSE(r.Ok()) << request.ToJson().dump();
        EXPECT_EQ(r.Error().Code, BackendErrorCode::InvalidParams);
    }
}

}  // namespace
}  // namespace torvex::test
