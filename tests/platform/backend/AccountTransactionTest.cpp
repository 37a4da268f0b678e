/*
 * Checks account transactions against an in-memory backend: balance limits, rollback, replay of a
 * request id, ticket recharge, item use and merging of custom data. Currency changes and grants
 * mostly go through the fixture's Run, which performs them inside one transaction, while balances
 * and inventory are read back by separate queries, so a test sees what was really committed. Time
 * moves only when a test calls Advance on the server.
 */
#include "tests/platform/backend/BackendTestSupport.h"

namespace torvex::test {
namespace {

using platform::backend::AccountTransaction;
using platform::backend::BackendErrorCode;
using platform::backend::BackendResult;
using Json = nlohmann::json;

// GoogleTest builds a new fixture for each test, so each starts from a fresh account: 1000 SC, 10
// HC, one ST and four inventory entries. The expected numbers below rest on those starting values.
class BackendTransaction : public ::testing::Test {
protected:
    // Applies the changes in the order given and then the optional grant. The first refusal is
    // returned from the body, which makes the whole transaction fail and undoes the steps before
    // it.
    BackendResult<Json> Run(const AccountTransaction::NewItem* grant, const std::vector<std::pair<std::string, int32_t>>& changes,
                            const std::string& requestId = {}, const std::string& operation = "Test") {
        return server->RunAccountTransaction(player.SessionTicket, operation, requestId,
                                             [&](AccountTransaction& t) -> BackendResult<Json> {
                                                 // Counts runs of the body, not requests, so a test
                                                 // can tell a replayed answer from work done twice.
                                                 ++bodyRuns;
                                                 Json out = Json::object();
                                                 for (const auto& [code, delta] : changes) {
                                                     // The sign picks the call: -1001 becomes a
                                                     // subtraction of 1001, and zero counts as an
                                                     // addition. The lowest int32_t must not be passed,
                                                     // because its negation does not fit.
                                                     auto r = delta >= 0 ? t.AddVirtualCurrency(code, delta)
                                                                         : t.SubtractVirtualCurrency(code, -delta);
                                                     if (!r) return r.Error();
                                                     out[code] = r.Value();
                                                 }
                                                 if (grant) {
                                                     auto item = t.GrantItem(*grant);
                                                     if (!item) return item.Error();
                                                     out["Instance"] = item.Value().ItemInstanceId;
                                                 }
                                                 return out;
                                             });
    }

    // The request flag must be set, since the optional map is dereferenced without a check.
    std::map<std::string, int32_t> Balances() {
        platform::backend::PlayerCombinedInfoRequest r;
        r.GetUserVirtualCurrency = true;
        return *server->GetPlayerCombinedInfo(player.SessionTicket, r).Value().UserVirtualCurrency;
    }

    // The recharge times come with the currency flag; there is no separate flag for them.
    platform::backend::VirtualCurrencyRechargeTime SpinTicket() {
        platform::backend::PlayerCombinedInfoRequest r;
        r.GetUserVirtualCurrency = true;
        return server->GetPlayerCombinedInfo(player.SessionTicket, r).Value().UserVirtualCurrencyRechargeTimes->at("ST");
    }

    size_t InventorySize() {
        platform::backend::PlayerCombinedInfoRequest r;
        r.GetUserInventory = true;
        return server->GetPlayerCombinedInfo(player.SessionTicket, r).Value().UserInventory->size();
    }

    // The session lasts a year because tests keep using the ticket from the first login while they
    // move the clock by days. The server must stay declared before the player, whose initialiser
    // logs in through it.
    TestBackend server{":memory:", std::chrono::hours(24 * 365)};
    platform::backend::LoginResult player = server.Login("TX-player");
    int bodyRuns = 0;
};

TEST_F(BackendTransaction, BalancesNeverGoBelowZeroAndAFailedRequestChangesNothing) {
    ASSERT_EQ(Balances().at("SC"), 1000);
    const AccountTransaction::NewItem chest{"StandardChest", "Chest", {}, {}, 1};

    // The credit comes first on purpose: HC goes from 10 to 15 inside the transaction, then 1000 -
    // 1001 fails, so an unchanged HC proves the rollback. The chest is never reached.
    auto tooMuch = Run(&chest, {{"HC", 5}, {"SC", -1001}});
    ASSERT_FALSE(tooMuch.Ok());
    EXPECT_EQ(tooMuch.Error().Code, BackendErrorCode::InsufficientFunds);
    EXPECT_EQ(Balances().at("HC"), 10) << "the earlier credit of the same request was rolled back";
    EXPECT_EQ(Balances().at("SC"), 1000);
    EXPECT_EQ(InventorySize(), 4u);

    // Spending the exact balance is allowed: 1000 - 1000 = 0. Only the next single unit is
    // refused.
    ASSERT_TRUE(Run(&chest, {{"SC", -1000}}).Ok());
    EXPECT_EQ(Balances().at("SC"), 0);
    EXPECT_EQ(Run(nullptr, {{"SC", -1}}).Error().Code, BackendErrorCode::InsufficientFunds);
    EXPECT_EQ(InventorySize(), 5u);
}

TEST_F(BackendTransaction, MalformedCurrencyChangesAreRefused) {
    for (const auto& change : std::vector<std::pair<std::string, int32_t>>{{"XX", 1}, {"", 1}}) {
        EXPECT_EQ(Run(nullptr, {change}).Error().Code, BackendErrorCode::InvalidParams) << change.first;
    }
    // 1000 plus this amount is exactly the int32_t maximum, which still fits; one more unit would
    // overflow.
    ASSERT_TRUE(Run(nullptr, {{"SC", std::numeric_limits<int32_t>::max() - 1000}}).Ok());
    EXPECT_EQ(Run(nullptr, {{"SC", 1}}).Error().Code, BackendErrorCode::InvalidParams) << "overflow";
    // Calls the transaction directly, because Run would turn a negative amount into a subtraction
    // and never pass it to AddVirtualCurrency.
    auto negative = server->RunAccountTransaction(player.SessionTicket, "Test", {}, [](AccountTransaction& t) -> BackendResult<Json> {
        auto r = t.AddVirtualCurrency("SC", -5);
        if (!r) return r.Error();
        return Json();
    });
    EXPECT_EQ(negative.Error().Code, BackendErrorCode::InvalidParams);
}

TEST_F(BackendTransaction, ARepeatedRequestIdIsAppliedOnce) {
    const AccountTransaction::NewItem chest{"StandardChest", "Chest", {}, {}, 1};
    auto first = Run(&chest, {{"SC", -100}}, "buy-1");
    auto repeat = Run(&chest, {{"SC", -100}}, "buy-1");
    ASSERT_TRUE(first.Ok() && repeat.Ok());
    // The answers include the item instance id, so equality shows that the repeat named the same
    // chest instead of granting another.
    EXPECT_EQ(first.Value(), repeat.Value());
    EXPECT_EQ(bodyRuns, 1);
    EXPECT_EQ(Balances().at("SC"), 900);
    EXPECT_EQ(InventorySize(), 5u);

    // A request id belongs to the operation that first used it; another operation may not reuse
    // it, even with no changes.
    EXPECT_EQ(Run(&chest, {}, "buy-1", "OtherOperation").Error().Code, BackendErrorCode::RequestIdConflict);

    // A refused request stores nothing: its retry is served afresh.
    EXPECT_EQ(Run(nullptr, {{"SC", -5000}}, "buy-2").Error().Code, BackendErrorCode::InsufficientFunds);
    // 900 + 5000 = 5900 makes the retry affordable, and the retry brings the balance back to 900.
    ASSERT_TRUE(Run(nullptr, {{"SC", 5000}}).Ok());
    EXPECT_TRUE(Run(nullptr, {{"SC", -5000}}, "buy-2").Ok());
    EXPECT_EQ(Balances().at("SC"), 900);
}

TEST_F(BackendTransaction, SpinTicketsRechargeUpToTheirMaximum) {
    const auto full = SpinTicket();
    EXPECT_EQ(full.SecondsToRecharge, 0);
    EXPECT_EQ(full.RechargeMax, 1);

    // Spending the only ticket starts a period of 24 hours, or 86400 seconds. After 12 hours 43200
    // are left, and no partial ticket is credited.
    ASSERT_TRUE(Run(nullptr, {{"ST", -1}}).Ok());
    EXPECT_EQ(Balances().at("ST"), 0);
    EXPECT_EQ(SpinTicket().SecondsToRecharge, 86400);
    EXPECT_EQ(SpinTicket().RechargeTime, TestStartTime() + std::chrono::hours(24));

    server.Advance(std::chrono::hours(12));
    EXPECT_EQ(Balances().at("ST"), 0);
    EXPECT_EQ(SpinTicket().SecondsToRecharge, 43200);

    // 72 hours have now passed since the spend, three full periods, yet only one ticket appears.
    server.Advance(std::chrono::hours(60));  // more than one period: still only up to the maximum
    EXPECT_EQ(Balances().at("ST"), 1);
    EXPECT_EQ(SpinTicket().SecondsToRecharge, 0);

    // The next period starts when the ticket is spent, not when it had recharged.
    ASSERT_TRUE(Run(nullptr, {{"ST", -1}}).Ok());
    EXPECT_EQ(SpinTicket().SecondsToRecharge, 86400);
    EXPECT_EQ(Run(nullptr, {{"ST", -1}}).Error().Code, BackendErrorCode::InsufficientFunds);

    ASSERT_TRUE(Run(nullptr, {{"ST", 3}}).Ok());  // grants may go past the maximum
    // Two more periods neither add to the three tickets nor cut them back to the maximum of one.
    server.Advance(std::chrono::hours(48));
    EXPECT_EQ(Balances().at("ST"), 3);
}

TEST_F(BackendTransaction, ItemsAreUsedUpAndBelongToTheirOwner) {
    const auto other = server.Login("TX-other");
    // One instance with two uses; the steps below spend them one at a time.
    const AccountTransaction::NewItem chests{"StandardChest", "Chest", {}, {{"Source", "Test"}}, 2};
    auto granted = Run(&chests, {});
    ASSERT_TRUE(granted.Ok());
    const std::string id = granted.Value()["Instance"];

    // Takes the ticket as a parameter so that either account can try the same instance id. The
    // request id is empty, so identical calls are each carried out.
    auto consume = [&](const std::string& ticket, int32_t count) {
        return server->RunAccountTransaction(ticket, "Use", {}, [&](AccountTransaction& t) -> BackendResult<Json> {
            auto r = t.ConsumeItem(id, count);
            if (!r) return r.Error();
            // The result holds an item while uses remain and is empty after the last one, which
            // becomes a null Json.
            return r.Value() ? Json(*r.Value()->RemainingUses) : Json();
        });
    };
    EXPECT_EQ(consume(other.SessionTicket, 1).Error().Code, BackendErrorCode::ItemNotFound);
    EXPECT_EQ(consume(player.SessionTicket, 1).Value(), Json(1));
    // Asking for two uses with one left takes nothing, so the next line can still spend that one.
    EXPECT_EQ(consume(player.SessionTicket, 2).Error().Code, BackendErrorCode::InsufficientFunds);
    EXPECT_EQ(consume(player.SessionTicket, 1).Value(), Json()) << "used up";
    EXPECT_EQ(consume(player.SessionTicket, 1).Error().Code, BackendErrorCode::ItemNotFound);
    EXPECT_EQ(InventorySize(), 4u);
}

TEST_F(BackendTransaction, ItemCustomDataIsMerged) {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetUserInventory = true;
    const std::string weapon = server->GetPlayerCombinedInfo(player.SessionTicket, r).Value().UserInventory->front().ItemInstanceId;
    auto updated = server->RunAccountTransaction(player.SessionTicket, "Upgrade", {}, [&](AccountTransaction& t) -> BackendResult<Json> {
        // Only Level is sent; Skin must survive with its starting value "0", which a full
        // replacement would lose.
        auto item = t.UpdateItemCustomData(weapon, {{"Level", "2"}});
        if (!item) return item.Error();
        return Json(item.Value().CustomData);
    });
    ASSERT_TRUE(updated.Ok());
    EXPECT_EQ(updated.Value(), (Json{{"Level", "2"}, {"Skin", "0"}}));
    // Reads the item again in a new query, so the stored data is checked and not just the
    // transaction's answer.
    EXPECT_EQ(server->GetPlayerCombinedInfo(player.SessionTicket, r).Value().UserInventory->front().CustomData.at("Level"), "2");
}

}  // namespace
}  // namespace torvex::test
