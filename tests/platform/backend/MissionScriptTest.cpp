#include "tests/platform/backend/ScriptTestSupport.h"

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

// The claim the game sends for a mission step: its reward-collect id, "_" and the step.
Json Claim(const std::string& rewardId, const std::string& type, int32_t step, bool video = false,
           const std::string& catalog = "OfflineCatalog") {
    return {{"MissionId", rewardId + "_" + std::to_string(step)},
            {"MissionType", type},
            {"MissionStep", step},
            {"RewardedVideo", video},
            {"CatalogVersion", catalog}};
}

// The shipped table: "DailyPlayMatches" sits at position 1 of its day (5 "HC"); "OpenChests" is a
// repeatable ladder of 5 steps (50 to 250 "HC"); "ReachLevel" one of 5 steps that is not;
// "FollowUs" a social ladder whose steps are also claimed under their own ids.
class MissionScripts : public ::testing::Test {
protected:
    platform::backend::BackendResult<Json> Collect(const Json& claim) {
        return server.Run(player, "RequestCollectMissionReward", claim);
    }
    // Refused with InvalidParams and a log line naming why, and nothing changed.
    void ExpectRefused(const Json& claim, const std::string& why) {
        const Json before = server.Snapshot(player);
        const engine::LogCapture logs;
        const auto result = Collect(claim);
        ASSERT_FALSE(result.Ok()) << claim.dump();
        EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams) << claim.dump();
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, why)) << claim.dump() << "\n" << logs.Dump();
        EXPECT_EQ(server.Snapshot(player), before) << claim.dump();
    }
    void ExpectPaid(const Json& claim) { EXPECT_EQ(CodeOf(Collect(claim)), "5") << claim.dump(); }
    int32_t HardCurrency() { return server.Currencies(player).at("HC"); }

    ScriptServer server;
    std::string player = server.Login("TX-missions");
};

TEST_F(MissionScripts, ADailyRewardIsPaidOncePerDayWhateverTheClientWrites) {
    const int32_t start = HardCurrency();
    EXPECT_EQ(CodeOf(Collect(Claim("DailyPlayMatches", "Daily", 1))), "5");
    EXPECT_EQ(HardCurrency(), start + 5);

    // The client's own record of claims is no longer what decides.
    platform::backend::UpdateUserDataRequest reset;
    reset.Data = {{"MissionRewardRecords", "[]"}};
    ASSERT_TRUE(server->UpdateUserData(player, reset).Ok());
    const Json before = server.Snapshot(player);
    const auto again = Collect(Claim("DailyPlayMatches", "Daily", 1));
    ASSERT_FALSE(again.Ok());
    EXPECT_EQ(again.Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(server.Snapshot(player), before);

    server.Advance(std::chrono::hours(24));
    EXPECT_EQ(CodeOf(Collect(Claim("DailyPlayMatches", "Daily", 1, true))), "5");
    EXPECT_EQ(HardCurrency(), start + 5 + 8) << "5 after a video is the ceiling of 7.5";
}

TEST_F(MissionScripts, ADailyMissionIsPaidOncePerUtcDayByTheServersClock) {
    // The tests' clock starts at 12:00 UTC.
    ExpectPaid(Claim("DailyKillEnemies", "Daily", 0));
    ExpectPaid(Claim("DailyWinMatches", "Daily", 2));  // another mission of the day
    server.SetTime(Utc(2024, 6, 12, 23, 59, 59));
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0, true), "already collected today");
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0), "already collected today");
    server.SetTime(Utc(2024, 6, 13));
    ExpectPaid(Claim("DailyKillEnemies", "Daily", 0));
    ExpectRefused(Claim("DailyKillEnemies", "Daily", 0), "already collected today");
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
    Json shifted = Claim("OpenChests", "Chest", 0);
    shifted["MissionStep"] = 1;
    ExpectRefused(shifted, "not a mission of this type at this step");
    ExpectRefused(Claim("JoinCommunity", "Social", 1), "not a mission step the server knows");
    ExpectRefused(Claim("MakePurchase", "Payment", 1), "outside the reward table");
}

TEST_F(MissionScripts, LadderStepsArePaidOncePerCycleAndInOrder) {
    const int32_t start = HardCurrency();
    ExpectRefused(Claim("OpenChests", "Chest", 1), "step 0 comes first");
    ExpectPaid(Claim("OpenChests", "Chest", 0));
    ExpectRefused(Claim("OpenChests", "Chest", 0), "already collected");
    ExpectRefused(Claim("OpenChests", "Chest", 4), "step 1 comes first");
    ExpectPaid(Claim("OpenChests", "Chest", 1));
    // The old way round: 0, 1, 0, 1 again and again. The server owns the cycle.
    for (int round = 0; round < 3; ++round) {
        ExpectRefused(Claim("OpenChests", "Chest", 0), "already collected");
        ExpectRefused(Claim("OpenChests", "Chest", 1), "already collected");
    }
    EXPECT_EQ(HardCurrency(), start + 50 + 100);
}

TEST_F(MissionScripts, AFullLadderCycleStartsTheNextOneOnlyWhenTheMissionRepeats) {
    const int32_t start = HardCurrency();
    for (int32_t step = 0; step < 5; ++step) ExpectPaid(Claim("OpenChests", "Chest", step));
    EXPECT_EQ(HardCurrency(), start + 750);
    ExpectPaid(Claim("OpenChests", "Chest", 0));  // the next cycle
    ExpectRefused(Claim("OpenChests", "Chest", 0), "already collected");
    ExpectRefused(Claim("OpenChests", "Chest", 2), "step 1 comes first");
    EXPECT_EQ(HardCurrency(), start + 800);

    for (int32_t step = 0; step < 5; ++step) ExpectPaid(Claim("ReachLevel", "Level", step));
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 1 + 2 + 3 + 4 + 5);
    ExpectRefused(Claim("ReachLevel", "Level", 0), "every step of the mission was collected");
    ExpectRefused(Claim("ReachLevel", "Level", 4), "every step of the mission was collected");

    // A social step is claimed under its own id or the mission's: one ladder either way.
    ExpectPaid(Claim("JoinCommunity", "Social", 0));
    ExpectRefused(Claim("FollowUs", "Social", 0), "already collected");
    ExpectPaid(Claim("FollowUs", "Social", 1));
    ExpectPaid(Claim("ShareInviteLink", "Social", 2, true));
    EXPECT_EQ(server.Chests(player, "StandardChest"), 1 + 2 + 5);
    ExpectRefused(Claim("JoinCommunity", "Social", 0), "every step of the mission was collected");
}

TEST_F(MissionScripts, ChestRewardsAddToTheChestStack) {
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 0));
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 1));
    const int32_t before = server.Chests(player, "PremiumChest");
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 2));
    ExpectPaid(Claim("UpgradeWeapons", "Upgrade", 3, true));
    EXPECT_EQ(server.Chests(player, "PremiumChest"), before + 3 + 6);
}

TEST_F(MissionScripts, AClaimTheTableDoesNotHoldIsRefusedAndChangesNothing) {
    const Json before = server.Snapshot(player);
    Json wrongId = Claim("DailyKillEnemies", "Daily", 0);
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
    EXPECT_EQ(server.Snapshot(player), before);
}

}  // namespace
}  // namespace torvex::test
