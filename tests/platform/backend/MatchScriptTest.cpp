#include "tests/platform/backend/ScriptTestSupport.h"
#include "platform/backend/server/MatchScripts.h"

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

// The master of a room uploads the results of another player; the shipped title data pays
// soft currency 150 / 50 / 20 and experience 10 / 5 / 2 (win bonus, taking part, per kill), and
// the level table needs 100 x level + 200 experience to leave a level, paying 1000 "SC" and 5
// "HC" per new level.
class MatchScripts : public ::testing::Test {
protected:
    // The result of a match the room server saw the player win or lose, uploaded as he did.
    platform::backend::BackendResult<Json> Reward(const char* script, const std::string& playerId, bool won, int32_t kills) {
        rooms->Won = won;
        return server.Run(master, script, {{"PlayfabId", playerId}, {"IsWon", won}, {"KillCount", kills}});
    }
    platform::backend::BackendResult<Json> Multiply(const std::string& ticket, const std::string& key = "MatchRewardSC") {
        return server.Run(ticket, "RequestMultiplyReward", {{"HistoryKey", key}, {"Multiplier", 1.5}});
    }

    // The room server's word: the master's room holds the other player (and an id no account has).
    void SetUp() override {
        rooms->Rooms = {{"Match", 1, server.PlayerId(master), {server.PlayerId(master), otherId, "0123456789ABCDEF"}}};
        server->SetRoomDirectory(rooms);
    }
    // The same players in the room's next match.
    void NextMatch() { ++rooms->Rooms[0].Sequence; }

    ScriptServer server;
    std::string master = server.Login("TX-master");
    std::string other = server.Login("TX-other");
    std::string otherId = server.PlayerId(other);
    std::shared_ptr<ListedRooms> rooms = std::make_shared<ListedRooms>();
};

TEST_F(MatchScripts, StatisticsOfAMatchAreAddedToTheNamedPlayer) {
    const Json masterBefore = server.Snapshot(master);
    const auto result = server.Run(master, "RequestUpdatePlayerStatistics",
                                   {{"PlayFabId", otherId}, {"Kill", 4}, {"Death", 2}, {"Round", 1}, {"Elo", 1040}});
    ASSERT_TRUE(result.Ok()) << result.Error().Report();
    EXPECT_EQ(server.Statistic(other, "Kill"), 4);
    EXPECT_EQ(server.Statistic(other, "KillWeekly"), 4);
    EXPECT_EQ(server.Statistic(other, "Death"), 2);
    EXPECT_EQ(server.Statistic(other, "Round"), 1);
    EXPECT_EQ(server.Statistic(other, "Elo"), 1040);
    EXPECT_EQ(server.Snapshot(master), masterBefore);
}

TEST_F(MatchScripts, ResultsThatNoMatchCanHaveAreRefusedAndChangeNothing) {
    const Json before = server.Snapshot(other);
    const Json refused[] = {
        {{"PlayFabId", otherId}, {"Kill", 1}, {"Death", 0}, {"Round", 2}, {"Elo", 1000}},
        {{"PlayFabId", otherId}, {"Kill", -1}, {"Death", 0}, {"Round", 1}, {"Elo", 1000}},
        {{"PlayFabId", otherId}, {"Kill", 301}, {"Death", 0}, {"Round", 1}, {"Elo", 1000}},
        {{"PlayFabId", otherId}, {"Kill", 1}, {"Death", 0}, {"Round", 1}, {"Elo", 99}},
        {{"PlayFabId", otherId}, {"Kill", 1}, {"Death", 0}, {"Round", 1}, {"Elo", 2801}},
        {{"PlayfabId", otherId}, {"Kill", 1}, {"Death", 0}, {"Round", 1}, {"Elo", 1000}},
        {{"PlayFabId", otherId}, {"Kill", "1"}, {"Death", 0}, {"Round", 1}, {"Elo", 1000}},
    };
    for (const Json& arguments : refused) {
        const engine::LogCapture logs;
        const auto result = server.Run(master, "RequestUpdatePlayerStatistics", arguments);
        ASSERT_FALSE(result.Ok()) << arguments.dump();
        EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams) << arguments.dump();
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, "RequestUpdatePlayerStatistics")) << arguments.dump();
    }
    for (const char* script : {"RequestUpdateMatchRewardExperience", "RequestUpdateMatchRewardSoftCurrency"}) {
        EXPECT_EQ(Reward(script, otherId, true, 301).Error().Code, BackendErrorCode::InvalidParams);
        EXPECT_EQ(server.Run(master, script, {{"PlayFabId", otherId}, {"IsWon", true}, {"KillCount", 1}}).Error().Code,
                  BackendErrorCode::InvalidParams)
            << "this record's key is \"PlayfabId\"";
        EXPECT_EQ(Reward(script, "0123456789ABCDEF", true, 1).Error().Code, BackendErrorCode::AccountNotFound);
    }
    EXPECT_EQ(server.Snapshot(other), before);
}

TEST_F(MatchScripts, MatchExperienceLevelsUpAndPaysEachNewLevel) {
    struct Case {
        int32_t level;
        int32_t experience;
        bool won;
        int32_t kills;
        Json answer;
        int32_t softCurrencyPaid;
        int32_t hardCurrencyPaid;
    };
    const Case cases[] = {
        {1, 0, true, 3, {{"OldLevel", 1}, {"TargetExperience", 21}, {"LevelIncrease", 0}}, 0, 0},
        {1, 0, false, 0, {{"OldLevel", 1}, {"TargetExperience", 5}, {"LevelIncrease", 0}}, 0, 0},
        {1, 290, true, 3, {{"OldLevel", 1}, {"TargetExperience", 11}, {"LevelIncrease", 1}}, 1000, 5},
        // 290 + 615: level 2 after 300, level 3 after 400 more.
        {1, 290, true, 300, {{"OldLevel", 1}, {"TargetExperience", 205}, {"LevelIncrease", 2}}, 2000, 10},
        // The last level keeps its experience just below its limit and pays nothing.
        {49, 4990, true, 3, {{"OldLevel", 49}, {"TargetExperience", 4999}, {"LevelIncrease", 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        server.Advance(std::chrono::minutes(1));  // each case is a match of its own
        NextMatch();
        server.SetStatistic(other, "Level", c.level);
        server.SetStatistic(other, "Experience", c.experience);
        const auto before = server.Currencies(other);
        const auto result = Reward("RequestUpdateMatchRewardExperience", otherId, c.won, c.kills);
        ASSERT_TRUE(result.Ok()) << result.Error().Report();
        EXPECT_EQ(result.Value(), c.answer);
        EXPECT_EQ(server.Statistic(other, "Level"), c.answer["OldLevel"].get<int32_t>() + c.answer["LevelIncrease"].get<int32_t>());
        EXPECT_EQ(server.Statistic(other, "Experience"), c.answer["TargetExperience"]);
        EXPECT_EQ(server.Currencies(other).at("SC") - before.at("SC"), c.softCurrencyPaid);
        EXPECT_EQ(server.Currencies(other).at("HC") - before.at("HC"), c.hardCurrencyPaid);
    }
}

TEST_F(MatchScripts, TheSoftCurrencyRewardIsTheServersAndIsMultipliedOnce) {
    const int32_t start = server.Currencies(other).at("SC");
    EXPECT_EQ(Reward("RequestUpdateMatchRewardSoftCurrency", otherId, true, 3).Value(), Json(260));
    EXPECT_EQ(server.Currencies(other).at("SC"), start + 260);

    EXPECT_EQ(Multiply(master).Value(), Json(false)) << "the master's own account has no reward recorded";
    EXPECT_EQ(Multiply(other).Value(), Json(true));
    EXPECT_EQ(server.Currencies(other).at("SC"), start + 390);
    EXPECT_EQ(Multiply(other).Value(), Json(false));
    EXPECT_EQ(server.Currencies(other).at("SC"), start + 390) << "multiplied once";

    // A new match records a new reward, which may be multiplied once again, by the server's multiplier.
    server.Advance(std::chrono::minutes(1));
    NextMatch();
    EXPECT_EQ(Reward("RequestUpdateMatchRewardSoftCurrency", otherId, false, 0).Value(), Json(50));
    EXPECT_EQ(server.Run(other, "RequestMultiplyReward", {{"HistoryKey", "MatchRewardSC"}, {"Multiplier", 10.0}}).Value(),
              Json(true));
    EXPECT_EQ(server.Currencies(other).at("SC"), start + 390 + 50 + 25);
    EXPECT_EQ(Multiply(other, "Anything").Error().Code, BackendErrorCode::InvalidParams);
}

// A client that pays itself: the game's own call for its own id, replayed with fresh request ids
// and with none. Past the matches the room server saw, it is a bot match at best, and none ends
// sooner than kBotMatchInterval after the last match paid.
TEST_F(MatchScripts, AReplayedMatchRewardIsPaidNoSoonerThanABotMatchCanEnd) {
    const std::string third = server.Login("TX-third");
    const std::string thirdId = server.PlayerId(third);
    const std::string masterId = server.PlayerId(master);
    rooms->Rooms[0].Accounts.push_back(thirdId);
    for (const char* script : {"RequestUpdateMatchRewardSoftCurrency", "RequestUpdateMatchRewardExperience"}) {
        SCOPED_TRACE(script);
        // The master uploads the whole room's rewards at once: every player is paid.
        for (const std::string& id : {masterId, otherId, thirdId}) {
            const auto paid = Reward(script, id, true, 3);
            EXPECT_TRUE(paid.Ok()) << paid.Error().Report();
        }
        EXPECT_FALSE(Reward(script, otherId, true, 3).Ok()) << "the master cannot pay the player twice";
        const Json paid = server.Snapshot(other);
        for (int call = 0; call < 50; ++call) {
            const std::string requestId = call % 2 == 0 ? "" : "fresh-" + std::to_string(call);
            const engine::LogCapture logs;
            const auto replay = server.Run(other, script, {{"PlayfabId", otherId}, {"IsWon", true}, {"KillCount", 300}},
                                           requestId);
            ASSERT_FALSE(replay.Ok()) << "call " << call;
            EXPECT_EQ(replay.Error().Code, BackendErrorCode::InvalidParams);
            EXPECT_TRUE(logs.Contains(engine::LogType::Error, "last match was paid")) << "call " << call;
        }
        EXPECT_EQ(server.Snapshot(other), paid);
        server.Advance(platform::backend::MatchScripts::kBotMatchInterval - std::chrono::seconds(1));
        EXPECT_FALSE(server.Run(other, script, {{"PlayfabId", otherId}, {"IsWon", true}, {"KillCount", 0}}).Ok());
        server.Advance(std::chrono::seconds(1));
        EXPECT_TRUE(server.Run(other, script, {{"PlayfabId", otherId}, {"IsWon", true}, {"KillCount", 0}}).Ok())
            << "the next bot match is paid";
        EXPECT_NE(server.Snapshot(other), paid);
        server.SetTime(TestStartTime());
        EXPECT_FALSE(server.Run(other, script, {{"PlayfabId", otherId}, {"IsWon", true}, {"KillCount", 0}}).Ok())
            << "a clock set back pays nothing twice";
        server.Advance(std::chrono::minutes(5));
        NextMatch();
    }
}

// A bot match the server took counts as a played "AI" match, which the team-deathmatch play
// mission (3 matches) takes; the soft-currency script of the same match counts nothing more.
TEST_F(MatchScripts, ABotMatchCountsForTheTeamDeathmatchPlayMission) {
    const Json claim = {{"MissionId", "DailyPlayTeamDeathmatch_1"}, {"MissionType", "Daily"}, {"MissionStep", 1},
                        {"RewardedVideo", false}, {"CatalogVersion", "OfflineCatalog"}};
    rooms->Rooms.clear();
    for (int match = 1; match <= 3; ++match) {
        SCOPED_TRACE(match);
        for (const char* script : {"RequestUpdateMatchRewardExperience", "RequestUpdateMatchRewardSoftCurrency"}) {
            const auto taken = server.Run(other, script, {{"PlayfabId", otherId}, {"IsWon", false}, {"KillCount", 2}});
            ASSERT_TRUE(taken.Ok()) << script << ": " << taken.Error().Report();
        }
        EXPECT_EQ(server.Run(other, "RequestCollectMissionReward", claim).Ok(), match == 3);
        server.Advance(platform::backend::MatchScripts::kBotMatchInterval);
    }
}

// A bot match keeps the stored Elo; outside a match result the Elo moves only by a level-up the
// server granted, once per level.
TEST_F(MatchScripts, ABotMatchKeepsTheEloAndALevelUpAddsItsEloOnce) {
    const auto statistics = [&](int32_t kills, int32_t rounds, int32_t elo) {
        return server.Run(other, "RequestUpdatePlayerStatistics",
                          {{"PlayFabId", otherId}, {"Kill", kills}, {"Death", 0}, {"Round", rounds}, {"Elo", elo}});
    };
    rooms->Rooms.clear();
    server.SetStatistic(other, "Elo", 1200);
    ASSERT_TRUE(statistics(5, 1, 2000).Ok());
    EXPECT_EQ(server.Statistic(other, "Kill"), 5);
    EXPECT_EQ(server.Statistic(other, "Elo"), 1200) << "a bot match does not change the Elo";

    EXPECT_FALSE(statistics(0, 0, 1250).Ok()) << "no level was granted";
    EXPECT_FALSE(statistics(0, 0, 1300).Ok()) << "not a level-up's step";
    server.SetStatistic(other, "Experience", 290);
    const auto levelled = server.Run(other, "RequestUpdateMatchRewardExperience",
                                     {{"PlayfabId", otherId}, {"IsWon", true}, {"KillCount", 3}});
    ASSERT_TRUE(levelled.Ok()) << levelled.Error().Report();
    ASSERT_EQ(levelled.Value().at("LevelIncrease"), 1);
    EXPECT_TRUE(statistics(0, 0, 1250).Ok());
    EXPECT_EQ(server.Statistic(other, "Elo"), 1250);
    EXPECT_FALSE(statistics(0, 0, 1300).Ok()) << "one level, one level-up Elo";
    EXPECT_EQ(server.Statistic(other, "Elo"), 1250);
}

TEST_F(MatchScripts, ARecordedRewardIsMultipliedOnceWhateverTheRequestIdsAndReplays) {
    const int32_t start = server.Currencies(other).at("SC");
    ASSERT_EQ(Reward("RequestUpdateMatchRewardSoftCurrency", otherId, true, 3).Value(), Json(260));
    const auto multiply = [&](const std::string& requestId) {
        return server.Run(other, "RequestMultiplyReward", {{"HistoryKey", "MatchRewardSC"}, {"Multiplier", 1.5}}, requestId);
    };
    EXPECT_EQ(multiply("multiply-1").Value(), Json(true));
    EXPECT_EQ(multiply("multiply-1").Value(), Json(true)) << "the repeat answers the first result";
    EXPECT_EQ(multiply("multiply-2").Value(), Json(false));
    EXPECT_EQ(multiply("").Value(), Json(false));
    // A refused replay of the payment records nothing that could be multiplied again.
    EXPECT_FALSE(Reward("RequestUpdateMatchRewardSoftCurrency", otherId, true, 3).Ok());
    EXPECT_EQ(multiply("multiply-3").Value(), Json(false));
    EXPECT_EQ(server.Currencies(other).at("SC"), start + 260 + 130);
}

TEST_F(MatchScripts, TheLevelTableIsTheServers) {
    const auto result = server.Run(master, "RequestRewardCounts");
    ASSERT_TRUE(result.Ok());
    ASSERT_EQ(result.Value().at("Experience").size(), 50u);
    EXPECT_EQ(result.Value().at("Experience")[2], 300);
    EXPECT_EQ(result.Value().at("SoftCurrency")[1], 1000);
    EXPECT_EQ(result.Value().at("HardCurrency")[1], 5);
}

// Whether a match the room server saw was won is its word, whatever the upload says, for the
// rewards and the battle ladder of wins alike; only a bot match, seen by no server, takes "IsWon".
TEST_F(MatchScripts, TheWinOfASeenMatchIsTheLedgersAndOfABotMatchTheUploads) {
    const Json winMission = {{"MissionId", "WinBattles_0"}, {"MissionType", "Battle"}, {"MissionStep", 0},
                             {"RewardedVideo", false}, {"CatalogVersion", "OfflineCatalog"}};
    const struct {
        const char* what;
        bool seen;
        bool ledgerWon;
        bool uploaded;
        int32_t softCurrency;  // for 1 kill
        int32_t experience;
        bool winCounted;
    } cases[] = {
        {"a loss uploaded as a win", true, false, true, 70, 7, false},
        {"a win uploaded as a loss", true, true, false, 220, 17, true},
        {"a bot match won", false, false, true, 220, 17, true},
        {"a bot match lost", false, true, false, 70, 7, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string ticket = server.Login("TX-won-" + std::to_string(index++));
        const std::string id = server.PlayerId(ticket);
        rooms->Rooms = {{"Match", 10 + index, id, {id}}};
        if (!c.seen) rooms->Rooms.clear();
        rooms->Won = c.ledgerWon;
        const int32_t start = server.Currencies(ticket).at("SC");
        const Json arguments = {{"PlayfabId", id}, {"IsWon", c.uploaded}, {"KillCount", 1}};
        ASSERT_TRUE(server.Run(ticket, "RequestUpdateMatchRewardExperience", arguments).Ok());
        ASSERT_TRUE(server.Run(ticket, "RequestUpdateMatchRewardSoftCurrency", arguments).Ok());
        EXPECT_EQ(server.Currencies(ticket).at("SC") - start, c.softCurrency);
        EXPECT_EQ(server.Statistic(ticket, "Experience"), c.experience);
        EXPECT_EQ(server.Run(ticket, "RequestCollectMissionReward", winMission).Ok(), c.winCounted);
    }
}

}  // namespace
}  // namespace torvex::test
