// The Elo arithmetic: a player's new rating from the room's values and his record, the step
// factor, the matchmaking window step and the split of a room into two teams of near-equal Elo.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/PlayerBackendData.h"
#include "combat/DamageManager.h"
#include "core/Ruvelle_Library.h"
#include "match/EloSettings.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "tests/support/MatchWorld.h"
#include "tests/support/MultiClientFixture.h"

namespace torvex::test {
namespace {

using PlayerService::Data::PlayerBackendData;
using Room = Ruvelle::Ruvelle_Library::RoomProperties;
using Row = EloSettings::TeamByEloHelper;

constexpr PlayerTeam kBlue = PlayerTeam::BlueTeam;
constexpr PlayerTeam kRed = PlayerTeam::RedTeam;

// The match scene of team deathmatch with the local player 1 master of an offline room, whose
// values the test writes; the authored Elo record (rows 0: 40/20, 10: 30/15, 50: 20/10, limits
// 100 and 2800).
class EloRating : public MatchWorld {
protected:
    // Sets the current room client and creates the offline room before BuildMatch, so scene code
    // that asks for the current client finds this room. The session's player id and master flag
    // are then set by hand, and two frames run before a test writes any room value.
    void SetUpWorld() override {
        MatchWorld::SetUpWorld();
        roomClient = std::make_unique<realtime::InProcessRoomClient>(std::make_shared<realtime::RoomServer>());
        realtime::IRoomClient::SetCurrent(roomClient.get());
        roomClient->SetOfflineMode(true);
        roomClient->Connect("test");
        roomClient->CreateRoom("", {}, {});
        std::shared_ptr<GameModeBase> asset = GameModeBase::Create(GameModeTypes::TDM);
        asset->SetDamageManager(std::make_shared<DamageManager>());
        asset->_gameStartState = GameStates::NewRoom;  // only the test moves the match
        Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::TDM;
        scene = BuildMatch({.Mode = asset});
        HoldBackendBridge(scene);
        RemoveTeamPanel(scene);
        scene.Session->SetLocalPlayerID(1);
        scene.Session->SetIsMaster(true);
        StepFrames(2);
    }
    // SetCurrent was given a raw pointer into roomClient. It is cleared here while the client
    // still exists, and WorldEnded frees the client afterwards, so Current() does not point at a
    // destroyed object during the rest of the teardown.
    void TearDownWorld() override { realtime::IRoomClient::SetCurrent(nullptr); }
    void WorldEnded() override { roomClient.reset(); }

    EloSettings& Elo() { return Settings<EloSettings>::Instance(); }

    // The defaults let a case list just the leading values. {kBlue, 5, 1, 1500, 60} leaves had2400
    // false, for example, so the plain factor column applies.
    struct Player {
        PlayerTeam team = kBlue;
        int16_t kills = 0;
        int16_t deaths = 0;
        int32_t elo = 1500;
        int32_t rounds = 0;
        bool had2400 = false;
    };
    // A rating draws on two places, and this fills both: Elo, rounds played and the 2400 mark go
    // into the backend record, while team, kills and deaths go onto the match's PlayerStats. Each
    // id should be new within a test, so that no earlier counts mix in.
    PlayerStats* AddPlayer(int32_t id, const Player& p) {
        auto record = std::make_shared<PlayerBackendData>("player-" + std::to_string(id));
        record->InitializePlayerInfo(record->ID(), "", "", "P" + std::to_string(id), "", 3, 0, 0, 0, p.rounds, p.elo,
                                     p.had2400);
        PlayerStats* player = scene.Stats->Add(id, record);
        player->SetPlayerTeamValue(p.team);
        player->KillCount = p.kills;
        player->DeathCount = p.deaths;
        return player;
    }
    // Writes the room's values; a value of nothing removes the key.
    void SetRoom(std::optional<int16_t> blueKills, std::optional<int16_t> redKills, realtime::Value roomElo) {
        // The wrapped value keeps its int16 type. That matters because the rating accepts a kill
        // score only as int16 and the room Elo only as int32; the same number in another type is
        // refused.
        auto orNothing = [](std::optional<int16_t> v) { return v ? realtime::Value(*v) : realtime::Value(); };
        // The three keys are written in one batch on each call, so a case inherits nothing from
        // the values of the case before it.
        roomClient->SetRoomProperties(
            {{Room::BlueTeamKillScore, orNothing(blueKills)}, {Room::RedTeamKillScore, orNothing(redKills)}, {Room::Elo, roomElo}});
    }

    std::unique_ptr<realtime::InProcessRoomClient> roomClient;
    MatchSceneObjects scene;
};

WORLD_TEST_F(EloRating, ANewRatingMovesByTheScoreAgainstTheRoomsElo) {
    // 44.4 at 70 rounds gives a result of exactly 1470 + 22.2.
    ASSERT_TRUE(Elo().ApplyTitleData(R"({"minElo": 100, "maxElo": 2800, "roundAndEloMultipliers": [
        {"roundCount": 0, "multiplier": 40, "multiplierWith2400Elo": 20},
        {"roundCount": 10, "multiplier": 30, "multiplierWith2400Elo": 15},
        {"roundCount": 50, "multiplier": 20, "multiplierWith2400Elo": 10},
        {"roundCount": 70, "multiplier": 44.4, "multiplierWith2400Elo": 44.4}]})"));
    // The rating compares the player's kills per death with the ratio of his team's kills to the
    // other team's. Above the draw band scores 1, inside it 0.5, below it 0. The change is the
    // step factor times (score minus expected score), and the sum is rounded up and then held
    // between minElo and maxElo.
    struct Case {
        const char* name;
        std::optional<int16_t> blueKills, redKills;
        int32_t roomElo;
        Player player;
        bool leaver;
        int32_t expected;
    };
    // Room Elo 1600 against 1500 expects 0.36: a draw gains 5.6, rounded up to 6.
    const Case cases[] = {
        {"no team kills and no own kills: a draw", {}, {}, 1600, {kBlue, 0, 0, 1500, 5}, false, 1506},
        {"a draw band of 10 %: just above it wins", 10, 10, 1600, {kBlue, 12, 10, 1500, 5}, false, 1526},
        {"a draw band of 10 %: its lower edge loses", 10, 10, 1600, {kBlue, 9, 10, 1500, 5}, false, 1486},
        {"equal Elo, a win with K 20", 3, 3, 1500, {kBlue, 5, 1, 1500, 60}, false, 1510},
        {"a leaver loses whatever his counts", 3, 3, 1500, {kBlue, 5, 1, 1500, 60}, true, 1490},
        {"1492.2 is rounded up", 1, 1, 1470, {kBlue, 5, 1, 1470, 70}, false, 1493},
        {"above the maximum", 1, 1, 2790, {kBlue, 5, 1, 2790, 5}, false, 2800},
        {"below the minimum", 1, 1, 110, {kBlue, 0, 5, 110, 5}, true, 100},
        {"Red's ratio is Red over Blue", 10, 5, 1500, {kRed, 2, 4, 1500, 5}, false, 1500},
        {"Blue's ratio is Blue over Red", 10, 5, 1500, {kBlue, 2, 4, 1500, 5}, false, 1480},
        {"a player of no team counts as Red", 10, 5, 1500, {PlayerTeam::None, 2, 4, 1500, 5}, false, 1500},
        {"2400 once: the slower factor", 3, 3, 1500, {kBlue, 5, 1, 1500, 5, true}, false, 1510},
    };
    // Starts at 2 because 1 is the local player's id. A fresh player per case keeps the counts and
    // records of the cases apart.
    int32_t id = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The room has to be written before the calculation, which reads these values at the
        // moment of the call.
        SetRoom(c.blueKills, c.redKills, c.roomElo);
        AddPlayer(id, c.player);
        EXPECT_EQ(Elo().CalculatePlayerNewElo(id, c.leaver), c.expected);
        ++id;
    }
    // The first case removes both kill keys, so this also shows that absent kill scores are no
    // error. A missing room Elo is one, as the next test shows.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST_F(EloRating, RoomValuesOfAnotherTypeLeaveTheEloAsItIs) {
    // Five kills to one death against an even room is a clear win. At equal Elo 1700 and a factor
    // of 40 it yields 1700 + 40 * 0.5 = 1720, so an unchanged 1700 can only mean that the rating
    // was refused.
    AddPlayer(2, {kBlue, 5, 1, 1700, 5});
    const std::pair<realtime::PropertyBatch, const char*> cases[] = {
        {{{Room::BlueTeamKillScore, int32_t{3}}}, "\"BTKS\" is int32, not int16"},
        {{{Room::RedTeamKillScore, std::string("3")}}, "\"RTKS\" is string, not int16"},
        {{{Room::Elo, int16_t{1500}}}, "\"C5\" is int16, not int32"},
        {{{Room::Elo, realtime::Value()}}, "\"C5\" is missing"},
    };
    for (const auto& [batch, error] : cases) {
        SCOPED_TRACE(error);
        // Restores all three values first, so that the batch below spoils exactly one of them. The
        // 1720 that follows proves the room was ratable until then.
        SetRoom(1, 1, int32_t{1700});
        ASSERT_EQ(Elo().CalculatePlayerNewElo(2, false), 1720);
        roomClient->SetRoomProperties(batch);
        // Cleared after the bad value is written and before the two calculations, so the count
        // below covers just those two calls.
        Logs().Clear();
        EXPECT_EQ(Elo().CalculatePlayerNewElo(2, false), 1700);
        // Leaving does not turn a refused rating into a loss: with a win or a leave the old Elo
        // comes back.
        EXPECT_EQ(Elo().CalculatePlayerNewElo(2, true), 1700);
        EXPECT_EQ(Logs().Count(engine::LogType::Error), 1) << "once per room and reason\n" << Logs().Dump();
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, error)) << Logs().Dump();
    }
    // A player without a record is rated from the starter Elo.
    EXPECT_EQ(Elo().CalculatePlayerNewElo(40, false), Elo().Data.StarterElo());
    // Asking for the rating of an unknown player must not create a record for him as a side
    // effect.
    EXPECT_FALSE(scene.Stats->IsExist(40));
}

WORLD_TEST_F(EloRating, TheStepFactorIsTheLastRowReachedAndTheWindowWidensUpToTheLastTry) {
    struct Case {
        int32_t rounds;
        float plain, with2400;
    };
    // A row holds from its round count up to the next row's: 49 rounds still use the row of 10,
    // and 120 rounds use the row of 50 because no later one exists.
    for (const Case& c : {Case{0, 40, 20}, Case{5, 40, 20}, Case{10, 30, 15}, Case{49, 30, 15}, Case{120, 20, 10}}) {
        EXPECT_EQ(Elo().GetEloMultiplierWithRound(c.rounds, false), c.plain) << c.rounds;
        EXPECT_EQ(Elo().GetEloMultiplierWithRound(c.rounds, true), c.with2400) << c.rounds;
    }
    // Below the first row (and with rows out of order) the plain factor of the last row holds.
    Elo().Data = EloSettingsForJson(1000, 10, 2800, 100, 30, 1.25f, 200, {{50, 20, 10}, {5, 40, 20}});
    // Two rounds reach neither row, so the 2400 flag is ignored and the result is 40, not 20.
    // Sixty rounds reach both rows, and the later one in the list decides, not the one with the
    // higher round count.
    EXPECT_EQ(Elo().GetEloMultiplierWithRound(2, true), 40.0f);
    EXPECT_EQ(Elo().GetEloMultiplierWithRound(60, false), 40.0f) << "the later row wins";
    Elo().Data = EloSettingsForJson(1000, 10, 2800, 100, 30, 1.25f, 200, {});
    // An empty table cannot give a factor. The result is 0, which would leave ratings unmoved, and
    // an error is logged.
    EXPECT_EQ(Elo().GetEloMultiplierWithRound(60, false), 0.0f);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "step-factor table is empty"));

    NetworkLobbySettings& lobby = Settings<NetworkLobbySettings>::Instance();
    // The widths below hold only for three tries, so a changed default stops the test here instead
    // of failing on the numbers.
    ASSERT_EQ(lobby.Data.EmptyLobbyTryTime(), 3);
    // The width is 30 * (tried + 1) until tried reaches the number of tries minus 2; from there it
    // is the last-try width of 200. With three tries that is already at tried = 1; with five tries
    // 30, 60 and 90 come first and 200 follows at tried = 3.
    const std::pair<int32_t, int32_t> threeTries[] = {{0, 30}, {1, 200}, {2, 200}};
    for (const auto& [tried, width] : threeTries) {
        lobby.CurrentEmptyLobbyTriedTime = tried;
        EXPECT_EQ(Elo().EloRangeIncreaseValue(), width) << tried;
    }
    lobby.Data = *NetworkLobbySettingsForJson::FromTitleData(R"({"emptyLobbyTryTime": 5})");
    const std::pair<int32_t, int32_t> fiveTries[] = {{0, 30}, {1, 60}, {2, 90}, {3, 200}};
    for (const auto& [tried, width] : fiveTries) {
        lobby.CurrentEmptyLobbyTriedTime = tried;
        EXPECT_EQ(Elo().EloRangeIncreaseValue(), width) << tried;
    }
}

// Ids and teams of the rows, in row order.
std::vector<std::pair<int32_t, PlayerTeam>> Teams(const std::vector<Row>& rows) {
    std::vector<std::pair<int32_t, PlayerTeam>> out;
    // Drops the Elo, so a comparison covers the row order and the team of each row and nothing
    // else.
    for (const Row& row : rows) out.emplace_back(row.Id, row.TargetTeam);
    return out;
}

std::vector<Row> Rows(const std::vector<int32_t>& elos) {
    std::vector<Row> rows;
    // Ids are the positions counted from 1, so an id in an expected list points back to the Elo at
    // that place in the case.
    for (size_t i = 0; i < elos.size(); ++i) rows.emplace_back(static_cast<int32_t>(i + 1), elos[i]);
    return rows;
}

TEST(EloTeamSplit, TheSnakeStandsWhenItIsTheOptimumAndASwapEvensTheSums) {
    struct Case {
        const char* name;
        std::vector<int32_t> elos;  // member ids 1, 2, ... in this order
        std::vector<std::pair<int32_t, PlayerTeam>> expected;
    };
    // SplitTeams sorts the rows by falling Elo and deals them Blue, Red, Red, Blue, Blue and so
    // on. In the first case 1600 and 1300 face 1500 and 1400, 2900 on each side. A swap exchanges
    // the teams of two rows but not their places, so the expected lists stay in Elo order and the
    // team sizes stay as dealt.
    const Case cases[] = {
        {"the snake is even", {1300, 1500, 1600, 1400}, {{3, kBlue}, {2, kRed}, {4, kRed}, {1, kBlue}}},
        {"nothing better than the snake", {1000, 1000, 1000}, {{1, kBlue}, {2, kRed}, {3, kRed}}},
        {"equal Elo keep the member order", {1200, 1200, 1200, 1200, 1200},
         {{1, kBlue}, {2, kRed}, {3, kRed}, {4, kBlue}, {5, kBlue}}},
        // Snake: Blue 2000 + 1000 + 100, Red 1000 + 1000; the first pass swaps 2000 with the first
        // Red 1000, which reaches the optimum 900.
        {"one swap", {1000, 100, 2000, 1000, 1000}, {{3, kRed}, {1, kBlue}, {4, kRed}, {5, kBlue}, {2, kBlue}}},
        {"one player", {1500}, {{1, kBlue}}},
        {"nobody", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows = Rows(c.elos);
        EloSettings::SplitTeams(rows);
        EXPECT_EQ(Teams(rows), c.expected);
    }
}

TEST(EloTeamSplit, FindMinTriesEverySubsetWithinItsBoundAndIn64Bits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        std::vector<int32_t> values;
        int32_t n;
        int64_t expected;
    };
    // The result is the smallest difference between the sums of two groups that share out the
    // first n values, where a group may be empty. 1, 6, 11 and 5 split into 12 and 11, so 1. In
    // the last case kMin + kMax = -1 against kMin differs by kMax, while kMin + kMin alone would
    // overflow 32 bits.
    const Case cases[] = {
        {{}, 0, 0},
        {{5}, 1, 5},
        {{1, 6, 11, 5}, 4, 1},
        {{3, 1, 4, 2, 2, 1}, 6, 1},
        {{1, 2, 100}, 2, 1},  // only the first n
        {{kMax, kMax, kMax}, 3, kMax},
        {{kMin, kMax, kMin}, 3, kMax},
    };
    for (const Case& c : cases) EXPECT_EQ(EloSettings::FindMin(c.values, c.n), c.expected) << c.n;
    const std::vector<int32_t> many(EloSettings::kMaxFindMinCount + 1, 1000);
    // Equal values cancel out to 0 only in an even number, so this expectation relies on
    // kMaxFindMinCount being even.
    EXPECT_EQ(EloSettings::FindMin(many, EloSettings::kMaxFindMinCount), 0);
    // A count above the bound is refused rather than searched, since the subsets double with each
    // value. A negative count and one larger than the list are refused as well, before anything is
    // read past the end.
    EXPECT_THROW(EloSettings::FindMin(many, EloSettings::kMaxFindMinCount + 1), std::invalid_argument);
    EXPECT_THROW(EloSettings::FindMin(many, -1), std::invalid_argument);
    EXPECT_THROW(EloSettings::FindMin({1, 2}, 3), std::invalid_argument);
}

TEST(EloTeamSplit, ABigRoomRunsTheSwapPassesWithoutTheExactSearch) {
    // 64 members (the room's limit) of extreme and equal values: bounded work, sums that do not
    // overflow, and the same split every time.
    std::vector<int32_t> elos;
    for (int i = 0; i < 64; ++i) {
        // Gives 22 maxima, 21 minima and 21 small distinct values. The maxima alone add up to far
        // more than 32 bits hold.
        elos.push_back(i % 3 == 0 ? std::numeric_limits<int32_t>::max() : (i % 3 == 1 ? std::numeric_limits<int32_t>::min() : 1500 + i));
    }
    std::vector<Row> first = Rows(elos);
    EloSettings::SplitTeams(first);
    std::vector<Row> again = Rows(elos);
    EloSettings::SplitTeams(again);
    // Asks only for repeatability, not for balance: clients that compute the split on their own
    // must arrive at the same one.
    EXPECT_EQ(Teams(first), Teams(again));

    // 17 equal values: nine Blue, eight Red, as the snake deals them.
    std::vector<Row> seventeen = Rows(std::vector<int32_t>(17, 1000));
    EloSettings::SplitTeams(seventeen);
    int blue = 0;
    for (const Row& row : seventeen) blue += row.TargetTeam == kBlue ? 1 : 0;
    EXPECT_EQ(blue, 9);
}

WORLD_TEST(EloTeamSplitInARoom, OutsideARoomTheSplitIsEmpty) {
    Settings<EloSettings>::Init(std::make_shared<EloSettings>(), false);
    EloSettings& elo = Settings<EloSettings>::Instance();
    // A leftover row, so the check shows that the call clears the old split and does not merely
    // find an empty list. With no row for the id, the team lookup then answers None.
    elo.TeamByEloHelperList.emplace_back(1, 1500);
    elo.CalculateTeamPlayers();
    EXPECT_TRUE(elo.TeamByEloHelperList.empty());
    EXPECT_EQ(elo.GetMyTeamByElo(1), PlayerTeam::None);
}

// Four clients in one room, each with the Elo it published before joining, split the room alike
// when the map opens.
TEST(EloTeamSplitInARoom, EveryClientComputesTheSameSplitFromThePublishedElo) {
    MultiClientFixture run(4);
    const int32_t published[] = {1400, 1600, 1300, 1500};  // member ids 1..4 in join order
    run.RunAll([&](int i, engine::World&) {
        Settings<EloSettings>::Init(std::make_shared<EloSettings>(), false);
        realtime::IRoomClient* client = realtime::IRoomClient::Current();
        // Published before connecting, so the value is already there when the member enters the
        // room and the others can read it from the start.
        client->SetLocalMemberProperties({{Room::Elo, published[i]}});
        client->Connect("v3.0.6");
    });
    ASSERT_TRUE(run.StepUntilAll([](int, engine::World&) { return realtime::IRoomClient::Current()->InLobby(); }));
    // The room carries an Elo under the same key. The split must use the members' own values and
    // not this 1450.
    run.Run(0, [](engine::World&) { realtime::IRoomClient::Current()->CreateRoom("Elo", {}, {{Room::Elo, int32_t{1450}}}); });
    ASSERT_TRUE(run.StepUntil([&] {
        bool in = false;
        run.Run(0, [&](engine::World&) { in = realtime::IRoomClient::Current()->InRoom(); });
        return in;
    }));
    // Each client waits until the one before it is inside. Joining all at once would leave the
    // order of the member ids open, and the expected lists depend on it.
    for (int i = 1; i < 4; ++i) {
        run.Run(i, [](engine::World&) { realtime::IRoomClient::Current()->JoinRoom("Elo"); });
        ASSERT_TRUE(run.StepUntil([&] {
            bool in = false;
            run.Run(i, [&](engine::World&) { in = realtime::IRoomClient::Current()->InRoom(); });
            return in;
        }));
    }
    // A client that does not yet see all four members would split a smaller list and disagree with
    // the rest.
    ASSERT_TRUE(run.StepUntilAll([](int, engine::World&) { return realtime::IRoomClient::Current()->Members().size() == 4; }));

    std::vector<std::vector<std::pair<int32_t, PlayerTeam>>> splits(4);
    run.RunAll([&](int i, engine::World&) {
        EloSettings& elo = Settings<EloSettings>::Instance();
        elo.CalculateTeamPlayers();
        splits[static_cast<size_t>(i)] = Teams(elo.TeamByEloHelperList);
        // Client index i is member id i + 1, so indexes 1 and 2 are members 2 and 3, with 1600 and
        // 1300. They face 1400 and 1500, 2900 on each side.
        EXPECT_EQ(elo.GetMyTeamByElo(realtime::IRoomClient::Current()->LocalMemberId()), i == 1 || i == 2 ? kBlue : kRed);
    });
    const std::vector<std::pair<int32_t, PlayerTeam>> expected = {{2, kBlue}, {4, kRed}, {1, kRed}, {3, kBlue}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(splits[static_cast<size_t>(i)], expected) << "client " << i;

    // A member whose published Elo is of another type counts as 0, logged once.
    run.Run(3, [](engine::World&) { realtime::IRoomClient::Current()->SetLocalMemberProperties({{Room::Elo, std::string("9999")}}); });
    // Gives the changed property time to reach client 0, which computes the split from its own
    // view of the members.
    run.StepFrames(3);
    run.Run(0, [&](engine::World&) {
        EloSettings& elo = Settings<EloSettings>::Instance();
        // Member 4 drops to 0 and sorts last: 1600 + 0 against 1400 + 1300, a difference of 1100
        // that no other grouping betters. The second call repeats the faulty read, yet one error
        // is expected.
        elo.CalculateTeamPlayers();
        elo.CalculateTeamPlayers();
        EXPECT_EQ(Teams(elo.TeamByEloHelperList),
                  (std::vector<std::pair<int32_t, PlayerTeam>>{{2, kBlue}, {1, kRed}, {3, kRed}, {4, kBlue}}));
    });
    EXPECT_EQ(run.Logs(0).Count(engine::LogType::Error), 1) << run.Logs(0).Dump();
    EXPECT_TRUE(run.Logs(0).Contains(engine::LogType::Error, "member 4: \"C5\" is string, not int32"));
}

}  // namespace
}  // namespace torvex::test
