/*
 * Checks that mission rewards follow what the server has counted and recorded, not what a client
 * says. A test first makes progress, either through match results written straight into the
 * server's database or through script calls such as chest openings and weapon upgrades, then sends
 * a claim and checks the answer, the balances or the logged reason. The fixture's helpers share
 * one logged-in player, one database file and a settable clock, so the order of progress, claim
 * and clock change decides the outcome. A payment spends the progress counted for its mission,
 * while a level is read as it stands.
 */
#include "platform/backend/server/MissionCounters.h"
#include "platform/backend/server/SqliteDatabase.h"
#include "tests/platform/backend/ScriptTestSupport.h"

#include <fstream>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using platform::backend::MissionCounters;
using Json = nlohmann::json;
using Match = MissionCounters::MatchResult;
using Kill = MissionCounters::Kill;

// The claim the game sends for a mission step: its reward-collect id, "_" and the step.
Json Claim(const std::string& rewardId, const std::string& type, int32_t step, bool video = false,
           const std::string& catalog = "OfflineCatalog") {
    // The step travels twice, in the id and in "MissionStep": Claim("OpenChests", "Chest", 0)
    // sends "OpenChests_0" and 0. Tests of a mismatch change one of the two afterwards.
    return {{"MissionId", rewardId + "_" + std::to_string(step)},
            {"MissionType", type},
            {"MissionStep", step},
            {"RewardedVideo", video},
            {"CatalogVersion", catalog}};
}

// A public match of the mode with kills by weapon 1 (a rifle), 0 for none.
Match Played(const std::string& mode, bool won, int32_t kills = 0, int32_t weaponId = 1, bool headshots = false) {
    // All kills of one match share the weapon and the headshot flag, so a mix takes two matches.
    // The count must not be negative, as the cast would turn it into a huge size.
    return Match{mode, false, won, std::vector<Kill>(static_cast<size_t>(kills), Kill{weaponId, headshots})};
}

// The shipped table: "DailyPlayMatches" sits at position 1 of its day (5 "HC", 3 matches);
// "OpenChests" is a repeatable ladder of 5 steps (50 to 250 "HC", 1, 2, 3, 5 and 8 chests opened);
// "ReachLevel" one of 5 steps (levels 5 to 25) that is not; "FollowUs" a social ladder whose
// steps are also claimed under their own ids.
class MissionScripts : public ::testing::Test {
protected:
    // Claims as whoever "player" names at the moment, so a test that logs in another account and
    // reassigns it moves the other helpers along with it.
    platform::backend::BackendResult<Json> Collect(const Json& claim) {
        return server.Run(player, "RequestCollectMissionReward", claim);
    }
    // Refused with InvalidParams and a log line naming why, and nothing changed.
    void ExpectRefused(const Json& claim, const std::string& why) {
        // Taken before the claim, so progress recorded earlier by the test is part of the expected
        // state and only what the claim itself changes can fail the comparison.
        const Json before = server.Snapshot(player);
        const engine::LogCapture logs;
        const auto result = Collect(claim);
        // A fatal assertion in a helper leaves the helper only; the calling test goes on with its
        // next line.
        ASSERT_FALSE(result.Ok()) << claim.dump();
        EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams) << claim.dump();
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, why)) << claim.dump() << "\n" << logs.Dump();
        EXPECT_EQ(server.Snapshot(player), before) << claim.dump();
    }
    // Looks at the answer alone. What was paid is for the test to check, through the hard currency
    // or the chest counts.
    void ExpectPaid(const Json& claim) { EXPECT_EQ(CodeOf(Collect(claim)), "5") << claim.dump(); }
    int32_t HardCurrency() { return server.Currencies(player).at("HC"); }

    // What the match ledger hands over for the player, written as the server would.
    void RecordMatch(const Match& match, const std::string& ticket = {}) {
        // An empty ticket stands for the fixture's player.
        const std::string playerId = server.PlayerId(ticket.empty() ? player : ticket);
        // A second connection to the file the server works on, which is why the fixture sets the
        // database path itself.
        platform::backend::SqliteDatabase db(databasePath.string());
        platform::backend::SqliteDatabase::Transaction tx(db, true);
        platform::backend::SqliteStatement& account = db.Prepare("SELECT id FROM accounts WHERE backend_id = ?");
        account.Bind(playerId);
        ASSERT_TRUE(account.Step());
        // The id is copied out before the reset, since a column's value may only be read while the
        // statement stands on its row.
        const int64_t accountId = account.Int64(0);
        account.Reset();
        // Uses the server's clock and not the machine's, so results recorded after a clock change
        // belong to the time the claims are judged by.
        platform::backend::ScriptRecords records(db, accountId, server->Now());
        MissionCounters::RecordMatchResult(records, match);
        // The server's own connection sees the counts only after the commit, so a claim may follow
        // as soon as this helper returns.
        tx.Commit();
    }
    // The hard currency a duplicate skin pays back is taken off again, so that only claims move it.
    void OpenChests(int32_t count) {
        // Read before the first unlock and written back after the last, so a test may note its
        // starting balance before or after opening chests.
        const int32_t hardCurrency = HardCurrency();
        // The unlocks use up the chests granted here, so a later count of "StandardChest" shows
        // only what missions paid.
        server.Grant(player, "StandardChest", "Chest", {}, count);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(server.Run(player, "RequestUnlockChest",
                                   {{"ChestId", "StandardChest"}, {"IsTutorialChest", false}, {"CatalogVersion", "OfflineCatalog"}})
                            .Ok());
        }
        server.SetCurrency(player, "HC", hardCurrency);
    }
    // Weapons 1, 2, 3, ... from level 1 up, four levels each, going on where the last call stopped.
    void UpgradeWeapons(int32_t count) {
        // Level and soft currency are set high so that neither stops an upgrade. The level stays
        // at 49 afterwards, which matters to a test that also claims level steps.
        server.SetStatistic(player, "Level", 49);
        server.SetCurrency(player, "SC", 10000000);
        for (int32_t i = 0; i < count; ++i, ++upgrades) {
            // Upgrades 0 to 3 go to weapon 1, 4 to 7 to weapon 2, and so on. Ten upgrades in one
            // test therefore end on the second upgrade of weapon 3.
            const int32_t weapon = 1 + upgrades / 4;
            // Only the first of each four upgrades sets the weapon; doing it every time would put
            // it back to level 1.
            if (upgrades % 4 == 0) server.SetWeapon(player, std::to_string(weapon), "1");
            ASSERT_EQ(CodeOf(server.Run(player, "RequestUpgradeWeapon",
                                        {{"WeaponId", weapon}, {"CurrencyType", "SC"}, {"CatalogVersion", "OfflineCatalog"}})),
                      "5");
        }
    }

    // The order of these members matters: the path is built from the folder, the server's options
    // read the path, and the login needs the server. Destruction runs the other way, so the server
    // is gone before its folder.
    TempFolder folder{"torvex-missions"};
    std::filesystem::path databasePath = folder.Path() / "backend.db";
    ScriptServer server{[this](platform::backend::LocalBackendOptions& options) {
        options.DatabasePath = databasePath.string();
    }};
    std::string player = server.Login("TX-missions");
    // Kept between calls so that a later call goes on with the next upgrade; each test starts at 0
    // with a fixture of its own.
    int32_t upgrades = 0;
};

TEST_F(MissionScripts, ADailyRewardIsPaidOncePerDayWhateverTheClientWrites) {
    for (int i = 0; i < 3; ++i) RecordMatch(Played("TDM", false));
    const int32_t start = HardCurrency();
    EXPECT_EQ(CodeOf(Collect(Claim("DailyPlayMatches", "Daily", 1))), "5");
    EXPECT_EQ(HardCurrency(), start + 5);

    // The client's own record of claims is no longer what decides.
    platform::backend::UpdateUserDataRequest reset;
    reset.Data = {{"MissionRewardRecords", "[]"}};
    ASSERT_TRUE(server->UpdateUserData(player, reset).Ok());
    // Three new matches meet the mission's count again, so the refusal below can only come from
    // the day's payment.
    for (int i = 0; i < 3; ++i) RecordMatch(Played("FFA", false));
    const Json before = server.Snapshot(player);
    const auto again = Collect(Claim("DailyPlayMatches", "Daily", 1));
    ASSERT_FALSE(again.Ok());
    EXPECT_EQ(again.Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(server.Snapshot(player), before);

    // From 12:00 this lands on the next day. The three matches played before midnight still count,
    // as none is recorded after it.
    server.Advance(std::chrono::hours(24));
    EXPECT_EQ(CodeOf(Collect(Claim("DailyPlayMatches", "Daily", 1, true))), "5");
    // The two payments add up to 13: 5 for the plain claim and 5 x 1.5 = 7.5, rounded up to 8, for
    // the one after a video.
    EXPECT_EQ(HardCurrency(), start + 5 + 8) << "5 after a video is the ceiling of 7.5";
}

TEST_F(MissionScripts, ADailyMissionIsPaidOncePerUtcDayByTheServersClock) {
    // The tests' clock starts at 12:00 UTC.
    RecordMatch(Played("TDM", true, 10));
    // Makes 20 kills, twice what the kill mission needs. The first payment spends all of them, not
    // just 10, which is why the next day starts from 0.
    RecordMatch(Played("TDM", true, 10));
    ExpectPaid(Claim("DailyKillEnemies", "Daily", 0));
    ExpectPaid(Claim("DailyWinMatches", "Daily", 2));  // another mission of the day
    // The last second of the same UTC day. The reason logged is the day's payment although the
    // count is spent too, so the day is checked first.
    server.SetTime(Utc(2024, 6, 12, 23, 59, 59));
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0, true), "already collected today");
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0), "already collected today");
    server.SetTime(Utc(2024, 6, 13));
    // The kills counted for the first payment are spent: ten more are needed.
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0), "the mission counts 0 of the 10 its step needs");
    RecordMatch(Played("FFA", false, 10));
    ExpectPaid(Claim("DailyKillEnemies", "Daily", 0));
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0), "already collected today");
    // The win mission was paid on the 12th, so a clock set back to that day finds it collected,
    // even after the server has already seen the 13th.
    server.SetTime(Utc(2024, 6, 12, 18));
    ExpectRefused(Claim("DailyWinMatches", "Daily", 2), "already collected today");
}

TEST_F(MissionScripts, MissionIdsTheServerDoesNotHoldArePaidNothing) {
    // Twenty made-up daily missions, each a fresh id.
    for (int i = 0; i < 20; ++i) {
        ExpectRefused(Claim("dailyKills" + std::to_string(i), "Daily", 2), "not a mission step the server knows");
    }
    // Real ids under another type, at another step, or a step id of another mission.
    ExpectRefused(Claim("DailyPlayMatches", "Daily", 0), "not a mission step the server knows");
    ExpectRefused(Claim("OpenChests", "Battle", 0), "not a mission of this type at this step");
    ExpectRefused(Claim("OpenChests", "Daily", 0), "not a mission of this type at this step");
    // The id still names step 0 while the field says 1; the two must agree.
    Json shifted = Claim("OpenChests", "Chest", 0);
    shifted["MissionStep"] = 1;
    ExpectRefused(shifted, "not a mission of this type at this step");
    // "JoinCommunity" is the own id of the social ladder's step 0 only, so with the suffix "_1" it
    // names nothing.
    ExpectRefused(Claim("JoinCommunity", "Social", 1), "not a mission step the server knows");
    ExpectRefused(Claim("MakePurchase", "Payment", 1), "outside the reward table");
}

TEST_F(MissionScripts, LadderStepsArePaidOncePerCycleAndInOrder) {
    OpenChests(1);
    const int32_t start = HardCurrency();
    // One opening is also too few for step 1, yet the order is the reason given: it is checked
    // before the count.
    ExpectRefused(Claim("OpenChests", "Chest", 1), "step 0 comes first");
    ExpectPaid(Claim("OpenChests", "Chest", 0));
    ExpectRefused(Claim("OpenChests", "Chest", 0), "already collected");
    ExpectRefused(Claim("OpenChests", "Chest", 4), "step 1 comes first");
    // Step 1 needs two openings of its own; the one that paid step 0 no longer counts.
    OpenChests(2);
    ExpectPaid(Claim("OpenChests", "Chest", 1));
    // The old way round: 0, 1, 0, 1 again and again. The server owns the cycle.
    for (int round = 0; round < 3; ++round) {
        ExpectRefused(Claim("OpenChests", "Chest", 0), "already collected");
        ExpectRefused(Claim("OpenChests", "Chest", 1), "already collected");
    }
    EXPECT_EQ(HardCurrency(), start + 50 + 100);
}

TEST_F(MissionScripts, ARepeatableLadderClaimedAloneIsPaidNothing) {
    // Claims alone once paid 750 a cycle, as often as they were sent.
    const int32_t start = HardCurrency();
    // 150 claims without a single chest opened, with the video flag set in every second round.
    for (int round = 0; round < 30; ++round) {
        for (int32_t step = 0; step < 5; ++step) {
            ASSERT_FALSE(Collect(Claim("OpenChests", "Chest", step, round % 2 == 1)).Ok()) << round << " " << step;
        }
    }
    ExpectRefused(Claim("OpenChests", "Chest", 0), "the mission counts 0 of the 1 its step needs");
    EXPECT_EQ(HardCurrency(), start);

    // Each step needs its own openings since the last payment: one chest pays step 0 only.
    OpenChests(1);
    ExpectPaid(Claim("OpenChests", "Chest", 0));
    EXPECT_EQ(HardCurrency(), start + 50);
    ExpectRefused(Claim("OpenChests", "Chest", 1), "the mission counts 0 of the 2 its step needs");
    // Together with this one, step 1 has 1 of its 2 openings: a payment spends the count and
    // starts the next step from 0.
    OpenChests(1);
    ExpectRefused(Claim("OpenChests", "Chest", 1), "counts 1 of the 2");
}

TEST_F(MissionScripts, AFullLadderCycleStartsTheNextOneOnlyWhenTheMissionRepeats) {
    const int32_t start = HardCurrency();
    // Each step counts the openings since the one before it was paid.
    for (const int32_t step : {0, 1, 2, 3, 4}) {
        // Exactly the openings each step needs, 19 in all. One fewer at any step would have its
        // claim refused, since nothing is left over from the step before.
        OpenChests(std::vector<int32_t>{1, 2, 3, 5, 8}[static_cast<size_t>(step)]);
        ExpectPaid(Claim("OpenChests", "Chest", step));
    }
    // 50 + 100 + 150 + 200 + 250 for the whole cycle; step 0 of the next one brings it to 800.
    EXPECT_EQ(HardCurrency(), start + 750);
    OpenChests(1);
    ExpectPaid(Claim("OpenChests", "Chest", 0));  // the next cycle
    ExpectRefused(Claim("OpenChests", "Chest", 0), "already collected");
    ExpectRefused(Claim("OpenChests", "Chest", 2), "step 1 comes first");
    EXPECT_EQ(HardCurrency(), start + 800);

    // Level 25 passes all five steps at once, and as a payment does not spend a level, they can be
    // claimed one after another.
    server.SetStatistic(player, "Level", 25);
    for (int32_t step = 0; step < 5; ++step) ExpectPaid(Claim("ReachLevel", "Level", step));
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 1 + 2 + 3 + 4 + 5);
    ExpectRefused(Claim("ReachLevel", "Level", 0), "every step of the mission was collected");
    ExpectRefused(Claim("ReachLevel", "Level", 4), "every step of the mission was collected");

    // A social step is claimed under its own id or the mission's: one ladder either way.
    ExpectPaid(Claim("JoinCommunity", "Social", 0));
    // Step 0 was paid under its own id just above, and the ladder's id finds that payment.
    ExpectRefused(Claim("FollowUs", "Social", 0), "already collected");
    ExpectPaid(Claim("FollowUs", "Social", 1));
    ExpectPaid(Claim("ShareInviteLink", "Social", 2, true));
    // The 5 comes from a reward of 3 claimed after a video: 3 x 1.5 = 4.5, rounded up. The chests
    // opened earlier in the test are used up and do not show here.
    EXPECT_EQ(server.Chests(player, "StandardChest"), 1 + 2 + 5);
    ExpectRefused(Claim("JoinCommunity", "Social", 0), "every step of the mission was collected");
}

TEST_F(MissionScripts, ChestRewardsAddToTheChestStack) {
    UpgradeWeapons(1);
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 0));
    UpgradeWeapons(2);
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 1));
    // Read after two steps were paid, so the difference below covers steps 2 and 3 alone.
    const int32_t before = server.Chests(player, "PremiumChest");
    UpgradeWeapons(3);
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 2));
    UpgradeWeapons(4);
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 3, true));
    // 3 chests for step 2, and 4 x 1.5 = 6 for step 3 after a video.
    EXPECT_EQ(server.Chests(player, "PremiumChest"), before + 3 + 6);
    ExpectRefused(Claim("UpgradeWeapons", "Upgrade", 4), "the mission counts 0 of the 5 its step needs");
}

TEST_F(MissionScripts, ThePurchaseMissionPaysOnceAfterARealPurchase) {
    ExpectRefused(Claim("MakePurchase", "Payment", 0), "the mission counts 0 of the 1 its step needs");
    // A purchase the store refuses is none.
    server.SetCurrency(player, "SC", 0);
    // The price is sent by the client, but the balance of 0 makes the store refuse, and a refused
    // purchase must not raise the count.
    ASSERT_FALSE(server.Buy(player, "StandardChest", "SC", 20000).Ok());
    ExpectRefused(Claim("MakePurchase", "Payment", 0), "counts 0 of the 1");

    server.SetCurrency(player, "SC", 20000);
    ASSERT_TRUE(server.Buy(player, "StandardChest", "SC", 20000).Ok());
    // Read after the purchase and before the claim, so that only the mission's reward is measured.
    const int32_t chests = server.Chests(player, "PremiumChest");
    ExpectPaid(Claim("MakePurchase", "Payment", 0));
    EXPECT_EQ(server.Chests(player, "PremiumChest"), chests + 3);
    // The mission has a single step and does not repeat, so its one payment ends it for good.
    ExpectRefused(Claim("MakePurchase", "Payment", 0), "every step of the mission was collected");
}

TEST_F(MissionScripts, ALevelStepIsPaidOnceTheServersLevelReachesIt) {
    ExpectRefused(Claim("ReachLevel", "Level", 0), "the mission counts 1 of the 5 its step needs");
    // The client's own words on its level change nothing.
    platform::backend::UpdateUserDataRequest data;
    // User data is what a client may write; the mission reads the server's "Level" statistic,
    // which stays at 1.
    data.Data = {{"Level", "49"}};
    ASSERT_TRUE(server->UpdateUserData(player, data).Ok());
    ExpectRefused(Claim("ReachLevel", "Level", 0), "counts 1 of the 5");

    // Level 12 lies between the steps at 10 and 15, so steps 0 and 1 are paid and step 2 is not.
    server.SetStatistic(player, "Level", 12);
    ExpectPaid(Claim("ReachLevel", "Level", 0));
    ExpectPaid(Claim("ReachLevel", "Level", 1));  // a level counts for every step it passes
    ExpectRefused(Claim("ReachLevel", "Level", 2), "the mission counts 12 of the 15 its step needs");
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 1 + 2);
}

TEST_F(MissionScripts, MatchMissionsCountOnlyWhatTheirConditionsAsk) {
    // Many refused cases carry more than enough of the wrong thing, such as 20 body kills where 5
    // headshots pay, so that it is the condition that refuses them and not a low count.
    const struct {
        const char* name;
        std::vector<Match> matches;
        const char* mission;
        int32_t step;
        bool paid;
    } cases[] = {
        {"no match yet", {}, "DailyKillEnemies", 0, false},
        {"ten kills", {Played("FFA", false, 10)}, "DailyKillEnemies", 0, true},
        {"kills over two matches", {Played("FFA", false, 4), Played("TDM", true, 6)}, "DailyKillEnemies", 0, true},
        {"a private room", {Match{"TDM", true, true, std::vector<Kill>(10, Kill{1, true})}}, "DailyKillEnemies", 0, false},
        {"body kills for headshots", {Played("TDM", false, 20, 1, false)}, "DailyKillWithHeadshots", 2, false},
        {"headshots", {Played("TDM", false, 5, 1, true)}, "DailyKillWithHeadshots", 2, true},
        {"a bot match reports no headshots", {Played("AI", true, 20, 0)}, "DailyKillWithHeadshots", 2, false},
        {"rifle kills", {Played("TDM", false, 10, 2)}, "DailyKillWithRifles", 0, true},
        {"pistol kills for rifles", {Played("TDM", false, 10, 8)}, "DailyKillWithRifles", 0, false},
        {"an unknown weapon for rifles", {Played("TDM", false, 10, 99)}, "DailyKillWithRifles", 0, false},
        {"bot kills count as kills", {Played("AI", false, 10, 0)}, "DailyKillEnemies", 0, true},
        {"bot matches as team deathmatch", {Played("AI", false), Played("TDM", false), Played("AI", true)},
         "DailyPlayTeamDeathmatch", 1, true},
        {"free-for-all for team deathmatch", {Played("FFA", false), Played("FFA", false), Played("FFA", false)},
         "DailyPlayTeamDeathmatch", 1, false},
        {"a bot win for free-for-all", {Played("AI", true)}, "DailyWinFreeForAll", 2, false},
        {"a free-for-all loss", {Played("FFA", false)}, "DailyWinFreeForAll", 2, false},
        {"a free-for-all win", {Played("FFA", true)}, "DailyWinFreeForAll", 2, true},
        {"losses for wins", {Played("TDM", false), Played("TDM", false)}, "DailyWinMatches", 2, false},
        {"a win for the battle ladder", {Played("TDM", true)}, "WinBattles", 0, true},
        {"kills with the ladder's weapons", {Played("TDM", false, 6, 5), Played("FFA", false, 4, 1)}, "KillEnemiesWithWeapon", 0, true},
        {"kills with another weapon", {Played("TDM", false, 10, 8)}, "KillEnemiesWithWeapon", 0, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A fresh account for each case, as counts and payments left by one case would change the
        // next.
        player = server.Login("TX-match-" + std::to_string(index++));
        for (const Match& match : c.matches) RecordMatch(match);
        // The claim's type follows from the mission's name, with "Weapon" for whatever is left. A
        // case for a mission of another type needs a branch here, or it is refused for its type.
        const std::string type = std::string(c.mission).starts_with("Daily") ? "Daily"
                                 : std::string(c.mission) == "WinBattles"   ? "Battle"
                                                                            : "Weapon";
        const auto result = Collect(Claim(c.mission, type, c.step));
        // Does not stop at a failure, so the remaining cases still run; the error is read only
        // when there is one.
        EXPECT_EQ(result.Ok(), c.paid) << c.name;
        if (!result.Ok()) {
            EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams) << c.name;
        }
    }
}

// The mission here counts nothing the server can see: its steps are paid with no progress at all.
// The day limit on new cycles is what keeps it from being claimed without end.
TEST(MissionScriptsUnseen, ARepeatableUnseenLadderStartsACycleAtMostOncePerUtcDay) {
    TempFolder content("torvex-mission-content");
    // The temporary stream is closed at the end of this statement, so the table is complete on
    // disk before the server below is started on its folder.
    std::ofstream(content.Path() / "mission_rewards.json") << R"({
        "Rewards": {"Social": {"RewardId": "HC", "RewardValues": [1, 2]}},
        "Missions": [{"Id": "Share", "Kind": "SocialMainMission", "Steps": 2, "Repeatable": true}]})";
    ScriptServer server([&](platform::backend::LocalBackendOptions& options) { options.ScriptContentFolder = content.Path(); });
    const std::string player = server.Login("TX-unseen");
    const auto collect = [&](int32_t step) { return server.Run(player, "RequestCollectMissionReward", Claim("Share", "Social", step)); };
    const int32_t start = server.Currencies(player).at("HC");
    EXPECT_EQ(CodeOf(collect(0)), "5");
    // Only the start of a cycle is held to the day; the steps within it may follow at once.
    EXPECT_EQ(CodeOf(collect(1)), "5");
    {
        // Both steps are paid by now, so another claim for step 0 would open a second cycle on the
        // same day.
        const engine::LogCapture logs;
        EXPECT_FALSE(collect(0).Ok());
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, "starts on the next UTC day")) << logs.Dump();
    }
    server.SetTime(Utc(2024, 6, 12, 23, 59, 59));
    EXPECT_FALSE(collect(0).Ok());
    // Midnight UTC is enough, though only twelve hours have passed since the first cycle started.
    server.SetTime(Utc(2024, 6, 13));
    EXPECT_EQ(CodeOf(collect(0)), "5");
    EXPECT_FALSE(collect(0).Ok());
    // Two steps of the first cycle, 1 + 2, and step 0 of the second, 1: the three refused claims
    // added nothing.
    EXPECT_EQ(server.Currencies(player).at("HC"), start + 1 + 2 + 1);
}

TEST_F(MissionScripts, AClaimTheTableDoesNotHoldIsRefusedAndChangesNothing) {
    const Json before = server.Snapshot(player);
    Json wrongId = Claim("DailyKillEnemies", "Daily", 0);
    // Here the id names step 1 and the field step 0, the reverse of a claim whose field runs
    // ahead.
    wrongId["MissionId"] = "DailyKillEnemies_1";
    const Json refused[] = {
        Claim("quest", "Quest", 0),
        Claim("DailyKillEnemies", "Daily", 3),
        Claim("MakePurchase", "Payment", 1),
        Claim("DailyKillEnemies", "Daily", -1),
        Claim("DailyKillEnemies", "Daily", 0, false, "OtherCatalog"),
        wrongId,
        Json{{"MissionId", "DailyKillEnemies_0"}, {"MissionType", "Daily"}, {"MissionStep", 0}},
    };
    for (const Json& claim : refused) {
        const auto result = Collect(claim);
        ASSERT_FALSE(result.Ok()) << claim.dump();
        EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams) << claim.dump();
    }
    // One comparison after the loop covers every refused claim, as a change made by any of them
    // would still show.
    EXPECT_EQ(server.Snapshot(player), before);
}

}  // namespace
}  // namespace torvex::test
