/*
 * Tests the cloud scripts that open chests and hand out the rewarded free chest, run directly
 * against the backend server with no world or client between. A test grants chests and skins, runs
 * a script as the logged-in player, then compares the answer with what the server holds
 * afterwards: inventory, chest count and currencies. The draws are not fixed by the tests, so
 * expected values are worked out from the answer and from the catalog by Droppable.
 */
#include "tests/platform/backend/ScriptTestSupport.h"

#include <set>

namespace torvex::test {
namespace {

using Json = nlohmann::json;

class ChestScripts : public ::testing::Test {
protected:
    platform::backend::BackendResult<Json> Unlock(const std::string& chest, bool tutorial = false, const std::string& requestId = {},
                                        const std::string& catalog = "OfflineCatalog") {
        return server.Run(player, "RequestUnlockChest",
                          {{"ChestId", chest}, {"IsTutorialChest", tutorial}, {"CatalogVersion", catalog}}, requestId);
    }

    // The skins a chest can draw (not the default ones) with the hard currency a duplicate pays.
    std::map<std::string, int32_t> Droppable() {
        // These amounts are the test's own copy of what a duplicate pays, keyed by rarity tag; a
        // change to the server's payments has to be made here too.
        const std::map<std::string, int32_t> compensation{{"Common", 25}, {"Rare", 50}, {"Epic", 100}, {"Legendary", 150}};
        std::map<std::string, int32_t> out;
        for (const auto& item : server.Catalog()) {
            if (item.ItemClass != "WeaponSkin" || item.Tags.empty()) continue;
            if (Json::parse(*item.CustomData).at("Id") == "0") continue;
            // Only the first tag counts as the rarity. A skin whose first tag is not among the
            // four is left out, so a draw of it would fail the tests that look it up.
            const auto it = compensation.find(item.Tags.front());
            if (it != compensation.end()) out[item.ItemId] = it->second;
        }
        return out;
    }

    ScriptServer server;
    // Its initializer logs in on server, so it has to stay declared after it.
    std::string player = server.Login("TX-chests");
};

TEST_F(ChestScripts, AChestThatIsNotHeldOrNotAChestIsRefusedAndChangesNothing) {
    server.Grant(player, "StandardChest", "Chest", {}, 1);
    const Json before = server.Snapshot(player);
    EXPECT_EQ(CodeOf(Unlock("PremiumChest")), "8");
    EXPECT_EQ(CodeOf(Unlock("DailyChest")), "9") << "no drop table";
    EXPECT_EQ(CodeOf(Unlock("1_2")), "9");
    // The held chest is asked for here, so the foreign catalog is the only thing left to refuse.
    EXPECT_EQ(CodeOf(Unlock("StandardChest", false, {}, "OtherCatalog")), "9");
    EXPECT_EQ(server.Snapshot(player), before);
}

TEST_F(ChestScripts, AnUnlockUsesOneChestAndGrantsTheNewSkinsItDraws) {
    server.Grant(player, "PremiumChest", "Chest", {}, 2);
    const auto droppable = Droppable();
    const auto result = Unlock("PremiumChest");
    ASSERT_TRUE(result.Ok()) << result.Error().Report();
    ASSERT_TRUE(result.Value().is_array());
    EXPECT_EQ(result.Value().size(), 2u) << "the shipped premium chest draws two skins";
    std::set<std::string> owned;
    for (const auto& item : server.Inventory(player)) {
        if (item.ItemClass == "WeaponSkin") owned.insert(item.ItemId);
    }
    std::set<std::string> drawn;
    for (const Json& unlocked : result.Value()) {
        const std::string id = unlocked.at("itemId");
        EXPECT_TRUE(droppable.count(id)) << id << " is no droppable skin";
        // The id joins drawn only after this check: if one chest draws the same skin twice, the
        // first must report false and the second true.
        EXPECT_EQ(unlocked.at("userHasSkin").get<bool>(), drawn.count(id) > 0) << "only a second draw is a duplicate";
        EXPECT_TRUE(owned.count(id));
        drawn.insert(id);
    }
    EXPECT_EQ(owned, drawn);
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 1);
}

TEST_F(ChestScripts, ADuplicateIsCompensatedOnceInHardCurrency) {
    const auto droppable = Droppable();
    for (const auto& [skin, amount] : droppable) server.Grant(player, skin, "WeaponSkin");
    server.Grant(player, "PremiumChest", "Chest", {}, 3);
    // Counted with the chests already in. The three are held as one item with uses left, so
    // opening one does not lower the count.
    const size_t items = server.Inventory(player).size();
    const int32_t hardCurrency = server.Currencies(player).at("HC");

    const auto first = Unlock("PremiumChest", false, "unlock-1");
    ASSERT_TRUE(first.Ok());
    int32_t expected = hardCurrency;
    for (const Json& unlocked : first.Value()) {
        EXPECT_TRUE(unlocked.at("userHasSkin").get<bool>());
        // A Common and an Epic draw, for example, raise the expected balance by 25 + 100 = 125.
        expected += droppable.at(unlocked.at("itemId"));
    }
    EXPECT_EQ(server.Currencies(player).at("HC"), expected);
    EXPECT_EQ(server.Inventory(player).size(), items) << "nothing granted for a duplicate";

    const auto repeated = Unlock("PremiumChest", false, "unlock-1");
    ASSERT_TRUE(repeated.Ok());
    EXPECT_EQ(repeated.Value(), first.Value()) << "a repeat answers the first result";
    EXPECT_EQ(server.Currencies(player).at("HC"), expected) << "and pays nothing again";
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 2);
}

TEST_F(ChestScripts, TheFirstTutorialChestDrawsOnlySkinsNotOwnedYet) {
    auto droppable = Droppable();
    // The first and last keys of the sorted map leave two skins unowned, just as many as the
    // premium chest draws.
    const std::string left1 = droppable.begin()->first;
    const std::string left2 = droppable.rbegin()->first;
    for (const auto& [skin, amount] : droppable) {
        if (skin != left1 && skin != left2) server.Grant(player, skin, "WeaponSkin");
    }
    server.Grant(player, "PremiumChest", "Chest", {}, 2);
    const auto tutorial = Unlock("PremiumChest", true);
    ASSERT_TRUE(tutorial.Ok());
    std::set<std::string> drawn;
    for (const Json& unlocked : tutorial.Value()) {
        EXPECT_FALSE(unlocked.at("userHasSkin").get<bool>());
        drawn.insert(unlocked.at("itemId"));
    }
    // Comparing sets also shows that the two draws differed: the same skin twice would leave one
    // of the two missing.
    EXPECT_EQ(drawn, (std::set<std::string>{left1, left2}));

    // Every skin is owned now, and a second tutorial flag buys nothing new either.
    const auto again = Unlock("PremiumChest", true);
    ASSERT_TRUE(again.Ok());
    for (const Json& unlocked : again.Value()) EXPECT_TRUE(unlocked.at("userHasSkin").get<bool>());
}

TEST_F(ChestScripts, TheRewardedFreeChestGrantsOneRcPerDailyChestPeriod) {
    EXPECT_EQ(server.Run(player, "RequestRewardedFreeChest").Value(), Json(true));
    EXPECT_EQ(server.Currencies(player).at("RC"), 1);
    // Refused at 23 hours and granted at 24: the refused try in between must not start the wait
    // anew.
    server.Advance(std::chrono::hours(23));
    EXPECT_EQ(server.Run(player, "RequestRewardedFreeChest").Value(), Json(false));
    EXPECT_EQ(server.Currencies(player).at("RC"), 1);
    server.Advance(std::chrono::hours(1));
    EXPECT_EQ(server.Run(player, "RequestRewardedFreeChest").Value(), Json(true));
    EXPECT_EQ(server.Currencies(player).at("RC"), 2);
}

}  // namespace
}  // namespace torvex::test
