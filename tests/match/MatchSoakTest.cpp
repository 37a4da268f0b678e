// A soak of team deathmatch: three clients play matches back to back with scripted fire (every
// player shoots at every living enemy a few times a second) until each match ends, and every
// client must agree on what happened, and the backend with them on what each player is paid.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "core/Ruvelle_Library.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {
namespace {

using Room = Ruvelle::Ruvelle_Library::RoomProperties;

constexpr int kClients = 3;
constexpr int kMatches = 3;
constexpr int kFramesBetweenVolleys = 12;

TEST(MatchSoak, ThreeClientsPlayMatchesToTheirEndAndAgreeOnEveryKill) {
    for (int round = 0; round < kMatches; ++round) {
        SCOPED_TRACE(round);
        TdmRoom room(kClients, {.roundDuration = 4.0f, .waitBeforeRespawn = 0, .logIn = true});
        const std::vector<nlohmann::json> before = room.AllHoldings();
        room.OpenInTurn();
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::Playing); }, 600));
        int frames = 0;
        while (!room.AllLast(GameStates::GameEnd)) {
            ASSERT_LT(frames, 60 * 10) << "the match never ended";
            // Each player fires while his own round is on, so shots cross the round end: a client
            // that has not yet seen it still fires at players whose clients already have.
            if (frames % kFramesBetweenVolleys == 0) {
                for (int32_t shooter = 1; shooter <= kClients; ++shooter) {
                    if (!room.States(shooter - 1).Last(GameStates::Playing)) continue;
                    for (int32_t victim = 1; victim <= kClients; ++victim) {
                        if (victim == shooter || room.TeamOf(shooter - 1, victim) == room.TeamOf(shooter - 1, shooter)) continue;
                        bool target = false;
                        room.WithAvatar(shooter - 1, victim, [&](PlayerNetwork* a) { target = a && !a->PlayerKilled(); });
                        if (target) room.Shoot(shooter, victim);
                    }
                }
            }
            room.match.StepFrames(1);
            ++frames;
        }
        room.match.StepFrames(10);

        // Every client counted the same kills as the master published, and ended once.
        std::vector<std::pair<int32_t, int32_t>> totals;
        for (int c = 0; c < kClients; ++c) {
            room.match.Run(c, [&](engine::World&) {
                PlayerStatManager* stats = PlayerStatManager::Instance();
                totals.emplace_back(stats->GetTeamTotalKillScore(PlayerTeam::BlueTeam),
                                    stats->GetTeamTotalKillScore(PlayerTeam::RedTeam));
                int32_t kills = 0;
                int32_t deaths = 0;
                for (const PlayerStats* record : stats->PlayerStatList()) {
                    kills += record->KillCount;
                    deaths += record->DeathCount;
                }
                EXPECT_EQ(kills, totals.back().first + totals.back().second) << c;
                EXPECT_EQ(deaths, kills) << c;
                const realtime::Value blue = GameNetworkManager::Instance().GetSyncValue(Room::BlueTeamKillScore);
                if (totals.back().first > 0) {
                    ASSERT_TRUE(std::holds_alternative<int16_t>(blue)) << c;
                    EXPECT_EQ(std::get<int16_t>(blue), totals.back().first) << c;
                }
            });
            EXPECT_EQ(room.States(c).Count(GameStates::GameEnd), 1) << c;
            EXPECT_EQ(room.Board(c).ShowCount(), 1) << c;
        }
        EXPECT_GT(totals[0].first + totals[0].second, 0) << "scripted fire killed somebody";
        EXPECT_EQ(totals[1], totals[0]);
        EXPECT_EQ(totals[2], totals[0]);
        // The backend paid each player once, and the room server's winner is the clients'.
        room.ExpectEachPaidOnce(before);
    }
}

}  // namespace
}  // namespace torvex::test
