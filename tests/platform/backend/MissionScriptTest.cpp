#include "tests/platform/backend/ScriptTestSupport.h"

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

Json Claim(const std::string& rewardId, const std::string& type, int32_t step, bool video = false,
           const std::string& catalog = "OfflineCatalog") {
    return {{"MissionId", rewardId + "_" + std::to_string(step)},
            {"MissionType", type},
            {"MissionStep", step},
            {"RewardedVideo", video},
            {"CatalogVersion", catalog}};
}

class MissionScripts : public ::testing::Test {
protected:
    platform::backend::BackendResult<Json> Collect(const Json& claim) {
        return server.Run(player, "RequestCollectMissionReward", claim);
    }
    int32_t HardCurrency() { return server.Currencies(player).at("HC"); }

    ScriptServer server;
    std::string player = server.Login("TX-missions");
};

TEST_F(MissionScripts, ADailyRewardIsPaidOncePerDayWhateverTheClientWrites) {
    const int32_t start = HardCurrency();
    EXPECT_EQ(CodeOf(Collect(Claim("dailyKills", "Daily", 1))), "5");
    EXPECT_EQ(HardCurrency(), start + 5);

    // The client's own record of claims is no longer what decides.
    platform::backend::UpdateUserDataRequest reset;
    reset.Data = {{"MissionRewardRecords", "[]"}};
    ASSERT_TRUE(server->UpdateUserData(player, reset).Ok());
    const Json before = server.Snapshot(player);
    const auto again = Collect(Claim("dailyKills", "Daily", 1));
    ASSERT_FALSE(again.Ok());
    EXPECT_EQ(again.Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(server.Snapshot(player), before);

    server.Advance(std::chrono::hours(24));
    EXPECT_EQ(CodeOf(Collect(Claim("dailyKills", "Daily", 1, true))), "5");
    EXPECT_EQ(HardCurrency(), start + 5 + 8) << "5 after a video is the ceiling of 7.5";
}

TEST_F(MissionScripts, MainMissionStepsArePaidOnceEachAndARepeatableLadderStartsOver) {
    const int32_t start = HardCurrency();
    EXPECT_TRUE(Collect(Claim("openChests", "Chest", 0)).Ok());
    EXPECT_FALSE(Collect(Claim("openChests", "Chest", 0)).Ok()) << "the same step twice";
    EXPECT_TRUE(Collect(Claim("openChests", "Chest", 1)).Ok());
    EXPECT_FALSE(Collect(Claim("openChests", "Chest", 1)).Ok());
    EXPECT_TRUE(Collect(Claim("openChests", "Chest", 0)).Ok()) << "the ladder starts over";
    EXPECT_FALSE(Collect(Claim("openChests", "Chest", 0)).Ok());
    EXPECT_EQ(HardCurrency(), start + 50 + 100 + 50);

    // Chest rewards add to the chest stack.
    EXPECT_TRUE(Collect(Claim("upgrades", "Upgrade", 2)).Ok());
    EXPECT_TRUE(Collect(Claim("upgrades", "Upgrade", 3, true)).Ok());
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 3 + 6);
}

TEST_F(MissionScripts, AClaimTheTableDoesNotHoldIsRefusedAndChangesNothing) {
    const Json before = server.Snapshot(player);
    Json wrongId = Claim("dailyKills", "Daily", 0);
    wrongId["MissionId"] = "dailyKills_1";
    const Json refused[] = {
        Claim("quest", "Quest", 0),
        Claim("dailyKills", "Daily", 3),
        Claim("payment", "Payment", 1),
        Claim("dailyKills", "Daily", -1),
        Claim("dailyKills", "Daily", 0, false, "OtherCatalog"),
        wrongId,
        Json{{"MissionId", "dailyKills_0"}, {"MissionType", "Daily"}, {"MissionStep", 0}},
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
