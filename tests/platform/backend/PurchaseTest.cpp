/*
 * Buys catalog items from a ScriptServer and checks both the answer and what the account then
 * holds. A test sets the balances it needs, calls Buy, and reads the account back through
 * Currencies, Chests, Inventory or Snapshot. Snapshots taken before and after a refusal must
 * match, so a refused purchase may leave neither a charge nor a grant behind. GoogleTest builds
 * the fixture anew for each test, but steps within a test build on the balances left by earlier
 * ones.
 */
#include "tests/platform/backend/ScriptTestSupport.h"

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

class Purchases : public ::testing::Test {
protected:
    std::vector<std::string> Ids(const std::vector<platform::backend::ItemInstance>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item.ItemId);
        return out;
    }

    // Must stay above player: members are initialised in declaration order, and player's
    // initialiser calls Login on this server.
    ScriptServer server;
    std::string player = server.Login("TX-buyer");
};

TEST_F(Purchases, ARequestThatTheCatalogDoesNotPriceSoIsRefusedAndChangesNothing) {
    // Both balances cover the SC and HC prices below, so a shortage of funds cannot be what
    // refuses those cases.
    server.SetCurrency(player, "SC", 1000000);
    server.SetCurrency(player, "HC", 1000);
    const Json before = server.Snapshot(player);
    struct Case {
        const char* what;
        const char* item;
        const char* currency;
        int32_t price;
        BackendErrorCode code;
    };
    // The true prices appear in the other purchases here: 20000 SC for StandardChest, 200 HC for
    // PremiumChest. The 201 case shows that overpaying by one is refused too, and a price of
    // -1000, if simply subtracted, would add 1000 HC.
    const Case cases[] = {
        {"a forged lower price", "StandardChest", "SC", 1000, BackendErrorCode::InvalidParams},
        {"a forged higher price", "PremiumChest", "HC", 201, BackendErrorCode::InvalidParams},
        {"a forged currency", "StandardChest", "HC", 200, BackendErrorCode::InvalidParams},
        {"a negative price", "PremiumChestx5", "HC", -1000, BackendErrorCode::InvalidParams},
        {"a currency the backend does not have", "gold_100", "XX", 20000, BackendErrorCode::InvalidParams},
        {"an item not for sale", "2", "SC", 0, BackendErrorCode::InvalidParams},
        {"an item not in the catalog", "NoSuchItem", "SC", 10, BackendErrorCode::ItemNotFound},
    };
    for (const Case& c : cases) {
        const auto result = server.Buy(player, c.item, c.currency, c.price);
        ASSERT_FALSE(result.Ok()) << c.what;
        EXPECT_EQ(result.Error().Code, c.code) << c.what;
    }
    // One comparison after the loop covers all the refusals, so a failure here does not tell which
    // case changed the account.
    EXPECT_EQ(server.Snapshot(player), before);

    // One short of the true price, so the request matches the catalog and only the balance can
    // refuse it. The snapshot is taken anew because SetCurrency has just changed SC.
    server.SetCurrency(player, "SC", 19999);
    const Json poorer = server.Snapshot(player);
    EXPECT_EQ(server.Buy(player, "StandardChest", "SC", 20000).Error().Code, BackendErrorCode::InsufficientFunds);
    EXPECT_EQ(server.Snapshot(player), poorer);
}

TEST_F(Purchases, ChestsAndBundlesGrantWhatTheClientMirrors) {
    // 120000 pays for the bundle (100000) and one chest (20000) exactly, so SC must end at 0.
    server.SetCurrency(player, "SC", 120000);
    const auto five = server.Buy(player, "StandardChestx5", "SC", 100000);
    ASSERT_TRUE(five.Ok()) << five.Error().Report();
    // The answer lists the bundle first and its contents after it, which is why back() is the
    // chest stack. The inventory check below expects the bundle itself not to be kept.
    EXPECT_EQ(Ids(five.Value()), (std::vector<std::string>{"StandardChestx5", "StandardChest"}));
    EXPECT_EQ(five.Value().back().RemainingUses, 5);
    ASSERT_TRUE(server.Buy(player, "StandardChest", "SC", 20000).Ok());
    EXPECT_EQ(server.Chests(player, "StandardChest"), 6) << "one stack holds every chest";
    EXPECT_EQ(server.Currencies(player).at("SC"), 0);
    for (const auto& item : server.Inventory(player)) EXPECT_NE(item.ItemId, "StandardChestx5") << "a bundle is unpacked";

    server.SetCurrency(player, "HC", 100);
    ASSERT_TRUE(server.Buy(player, "exchange_sc_12000", "HC", 100).Ok());
    EXPECT_EQ(server.Currencies(player).at("SC"), 12000);
    EXPECT_EQ(server.Currencies(player).at("HC"), 0);
}

TEST_F(Purchases, TheDailyChestCostsOneSpinTicketOrRewardedChestAndGivesTwoThousandSoftCurrency) {
    const auto start = server.Currencies(player);
    // The later refusal depends on this single ticket: the first purchase takes ST from 1 to 0.
    ASSERT_EQ(start.at("ST"), 1);
    const auto daily = server.Buy(player, "DailyChest", "ST", 1);
    ASSERT_TRUE(daily.Ok()) << daily.Error().Report();
    EXPECT_EQ(Ids(daily.Value()), (std::vector<std::string>{"DailyChest"})) << "the client looks for this item";
    EXPECT_EQ(server.Currencies(player).at("SC"), start.at("SC") + 2000);
    EXPECT_EQ(server.Currencies(player).at("ST"), 0);
    EXPECT_EQ(server.Buy(player, "DailyChest", "ST", 1).Error().Code, BackendErrorCode::InsufficientFunds);

    // With ST used up, the script supplies one RC, a second currency the same item accepts. Two
    // purchases at 2000 SC each make the 4000 expected below.
    ASSERT_EQ(server.Run(player, "RequestRewardedFreeChest").Value(), Json(true));
    ASSERT_TRUE(server.Buy(player, "DailyChest", "RC", 1).Ok());
    EXPECT_EQ(server.Currencies(player).at("SC"), start.at("SC") + 4000);
    EXPECT_EQ(server.Currencies(player).at("RC"), 0);
}

TEST_F(Purchases, AFreeGiftIsTakenOnce) {
    const auto start = server.Currencies(player);
    // Here 0 is the catalog's real price, unlike item "2" above, which is refused at 0. A zero
    // price can never run short of funds, so the second attempt is expected to fail with
    // InvalidParams.
    const auto gift = server.Buy(player, "nonpurchaser_pack", "HC", 0);
    ASSERT_TRUE(gift.Ok()) << gift.Error().Report();
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 1);
    EXPECT_EQ(server.Currencies(player).at("HC"), start.at("HC") + 200);
    const Json before = server.Snapshot(player);
    EXPECT_EQ(server.Buy(player, "nonpurchaser_pack", "HC", 0).Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(server.Snapshot(player), before);
}

TEST_F(Purchases, ARepeatedRequestIdIsAnsweredFromTheFirstPurchase) {
    // 250 pays for one chest and leaves 50. A repeat handled as a new purchase would therefore
    // fail for lack of funds instead of returning the first item.
    server.SetCurrency(player, "HC", 250);
    const auto first = server.Buy(player, "PremiumChest", "HC", 200, "buy-1");
    const auto repeat = server.Buy(player, "PremiumChest", "HC", 200, "buy-1");
    ASSERT_TRUE(first.Ok());
    ASSERT_TRUE(repeat.Ok());
    ASSERT_EQ(repeat.Value().size(), 1u);
    EXPECT_EQ(repeat.Value()[0].ItemInstanceId, first.Value()[0].ItemInstanceId);
    EXPECT_EQ(repeat.Value()[0].PurchaseDate, first.Value()[0].PurchaseDate);
    EXPECT_EQ(server.Currencies(player).at("HC"), 50) << "paid once";
    EXPECT_EQ(server.Chests(player, "PremiumChest"), 1);
    // The id belongs to the purchase, so using it for a different operation is a conflict, not a
    // replay.
    EXPECT_EQ(server.Run(player, "RequestRewardedFreeChest", nullptr, "buy-1").Error().Code,
              BackendErrorCode::RequestIdConflict);
}

}  // namespace
}  // namespace torvex::test
