// The store calls against the real backend: what each sends, and how each answer and error reaches
// the caller.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendStoreManager.h"
#include "backend/StoreItemData.h"
#include "backend/UnlockChestResult.h"
#include "platform/engine/GameObject.h"
#include "tests/backend/BackendWorld.h"
#include "tests/backend/RunningTutorial.h"

namespace torvex::test {
namespace {

using platform::backend::BackendOperation;
using PlayerService::Store::BackendStoreManager;
using Json = nlohmann::json;

// Runs the store manager against a launched backend world. Requests are recorded as they are sent
// but answered in later frames, so a test can check the arguments at once and then step until a
// callback has run.
class StoreCalls : public BackendWorld {
protected:
    void SetUpWorld() override {
        BackendWorld::SetUpWorld();
        ASSERT_TRUE(Launch()) << Logs().Dump();
        store = engine::GameObject::Create("BackendStoreManager")->AddComponent<BackendStoreManager>();
        // Drops the requests made during launch, so that the recorded calls start with the test's
        // own.
        client->ClearCalls();
    }

    BackendStoreManager& Store() { return *store.Get(); }
    // Needs at least one recorded call. The result refers to the recorded call itself, so read it
    // before making another request.
    const Json& LastArguments() { return client->Calls().back().Arguments; }

    // Returns the granted items, or nullopt when the purchase was refused, which keeps a refusal
    // apart from a success that grants nothing. The error pointer is optional and is left
    // untouched on success. The callbacks write to locals by reference, so the function has to
    // keep stepping until one of them has run.
    std::optional<std::vector<platform::backend::ItemInstance>> Buy(const std::string& item, int32_t price, const std::string& code,
                                                         std::optional<std::string>* error = nullptr) {
        std::optional<std::vector<platform::backend::ItemInstance>> items;
        bool answered = false;
        Store().RequestPurchaseItem(
            item, price, code,
            [&](const std::vector<platform::backend::ItemInstance>& r) {
                items = r;
                answered = true;
            },
            [&](const std::string& text) {
                if (error) *error = text;
                answered = true;
            });
        EXPECT_TRUE(StepUntil([&] { return answered; }));
        return items;
    }

    // Both callbacks deliver the same result type, so the member that is set tells which one ran.
    struct Unlock {
        std::shared_ptr<UnlockChestResult> result;
        std::shared_ptr<UnlockChestResult> error;
    };
    Unlock UnlockChest(const std::string& chestId) {
        Unlock outcome;
        Store().RequestUnlockChest(
            chestId, [&](const std::shared_ptr<UnlockChestResult>& r) { outcome.result = r; },
            [&](const std::shared_ptr<UnlockChestResult>& e) { outcome.error = e; });
        EXPECT_TRUE(StepUntil([&] { return outcome.result || outcome.error; }));
        return outcome;
    }

    engine::Ref<BackendStoreManager> store;
};

WORLD_TEST_F(StoreCalls, APurchaseSendsItsPriceAndCurrencyAndGetsTheGrantedItems) {
    const auto daily = Buy("DailyChest", 1, "ST");
    ASSERT_TRUE(daily.has_value());
    EXPECT_EQ(LastArguments().at("ItemId"), "DailyChest");
    EXPECT_EQ(LastArguments().at("VirtualCurrency"), "ST");
    EXPECT_EQ(LastArguments().at("Price"), 1);
    EXPECT_EQ(LastArguments().at("CatalogVersion"), "");
    ASSERT_EQ(daily->size(), 1u);
    EXPECT_EQ(daily->front().ItemId, "DailyChest");

    std::optional<std::string> error;
    // One unit of HC does not buy this chest. The refusal reaches the error callback, and the
    // manager also logs the same text behind "Error : ".
    EXPECT_FALSE(Buy("PremiumChest", 1, "HC", &error).has_value());
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Error : " + *error));

    // A store item priced in soft currency only is bought at that price in "SC".
    const PlayerService::Data::StoreItemData exchange("exchange_sc_5000", "Coins", "", "", {"CurrencyExchange"},
                                                      {{"SC", 5000}});
    // Both callbacks may be null. The request is recorded before the call returns, so its
    // arguments can be checked without stepping.
    Store().RequestPurchaseItem(exchange, nullptr, nullptr);
    EXPECT_EQ(LastArguments().at("VirtualCurrency"), "SC");
    EXPECT_EQ(LastArguments().at("Price"), 5000);
    // Gives the unanswered purchase time to complete, so that the path with null callbacks is run
    // as well.
    StepFrames(2);
}

WORLD_TEST_F(StoreCalls, AnUpgradeSendsItsRecordAndGetsTheResultCodeWithTheWeaponId) {
    std::vector<std::pair<int32_t, std::string>> results;
    std::vector<std::pair<int32_t, std::string>> errors;
    // Makes a callback that appends to the given list by reference, so both lists have to outlive
    // the requests that use them.
    const auto keep = [](auto& list) { return [&list](int32_t weaponId, const std::string& text) { list.emplace_back(weaponId, text); }; };
    Store().RequestUpgradeWeapon(1, CurrencyTypes::SpinTicket, keep(results), keep(errors));
    const Json& sent = LastArguments();
    EXPECT_EQ(sent.at("FunctionName"), "RequestUpgradeWeapon");
    // The parsed JSON object keeps its keys sorted, so CatalogVersion comes first here although
    // the record itself is written with WeaponId first.
    EXPECT_EQ(sent.at("FunctionParameter").dump(), R"({"CatalogVersion":"OfflineCatalog","CurrencyType":"ST","WeaponId":1})");
    EXPECT_EQ(sent.at("RevisionSelection"), 2);
    EXPECT_EQ(sent.at("SpecificRevision"), 360);
    EXPECT_EQ(sent.at("GenerateEvent"), true);
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
    // A refused upgrade is still an answer: codes such as "1" and "0" arrive through the result
    // callback, paired with the weapon id that was asked for.
    EXPECT_EQ(results.front(), (std::pair<int32_t, std::string>{1, "1"})) << "no level is sold for spin tickets";

    // A new player is below level 2's required level 5.
    Store().RequestUpgradeWeapon(1, CurrencyTypes::SoftCurrency, keep(results), keep(errors));
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), (std::pair<int32_t, std::string>{1, "0"}));

    // Fails just the next script call. Weapon 8, unlike the 1 used so far, shows that the error
    // callback gets the id of the request that failed.
    client->FailNext(BackendOperation::ExecuteCloudScript, 1,
                     platform::backend::BackendError(platform::backend::BackendErrorCode::InternalServerError, "the script failed"));
    Store().RequestUpgradeWeapon(8, CurrencyTypes::SoftCurrency, keep(results), keep(errors));
    ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.front(), (std::pair<int32_t, std::string>{8, "the script failed"}));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "the script failed"));
}

WORLD_TEST_F(StoreCalls, AnUnlockGetsTheItemsOrCodeEightAndAnyOtherAnswerIsAnError) {
    // The new player owns no premium chest. Code "8" for that comes through the result callback,
    // with the items left unset rather than empty.
    const Unlock none = UnlockChest("PremiumChest");
    ASSERT_TRUE(none.result);
    EXPECT_EQ(none.result->ChestName, "PremiumChest");
    EXPECT_EQ(none.result->Error, "8");
    EXPECT_FALSE(none.result->UnlockedItems.has_value());

    // Bought at price 0 to put a premium chest into the inventory, so that the same unlock now
    // succeeds.
    ASSERT_TRUE(Buy("nonpurchaser_pack", 0, "HC").has_value()) << "the gift holds a premium chest";
    const Unlock opened = UnlockChest("PremiumChest");
    ASSERT_TRUE(opened.result);
    EXPECT_FALSE(opened.result->Error.has_value());
    ASSERT_TRUE(opened.result->UnlockedItems.has_value());
    EXPECT_EQ(opened.result->UnlockedItems->size(), 2u);
    // Every unlocked item id must contain an underscore.
    for (const UnlockedItem& item : *opened.result->UnlockedItems) EXPECT_NE(item.itemId.find('_'), std::string::npos);
    EXPECT_EQ(LastArguments().at("FunctionParameter").at("IsTutorialChest"), false);

    // Code "9" goes to the error callback, with the chest name filled in and no items, whereas "8"
    // above counted as a result.
    const Unlock invalid = UnlockChest("DailyChest");
    ASSERT_TRUE(invalid.error) << "a code other than 8 is no empty success";
    EXPECT_FALSE(invalid.result);
    EXPECT_EQ(invalid.error->ChestName, "DailyChest");
    EXPECT_EQ(invalid.error->Error, "9");
    EXPECT_FALSE(invalid.error->UnlockedItems.has_value());

    client->FailNext(BackendOperation::ExecuteCloudScript, 1,
                     platform::backend::BackendError(platform::backend::BackendErrorCode::InternalServerError, "no connection"));
    // When the call itself fails there is no script answer to read, yet the error still names the
    // requested chest and carries the backend's message in place of a code.
    const Unlock failed = UnlockChest("StandardChest");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->ChestName, "StandardChest");
    EXPECT_EQ(failed.error->Error, "no connection");
}

WORLD_TEST_F(StoreCalls, ThePremiumChestOpenedDuringATutorialIsTheTutorialChest) {
    // The controller has to exist and be in its tutorial before the unlock is sent, since the flag
    // is already fixed in the recorded request.
    ASSERT_TRUE(AddRunningTutorial()->IsInTutorial());
    Store().RequestUnlockChest("PremiumChest", nullptr, nullptr);
    EXPECT_EQ(LastArguments().at("FunctionParameter").at("IsTutorialChest"), true);
    // The tutorial is still running here, so the flag depends on the chest as well: a standard
    // chest is not marked as the tutorial's.
    Store().RequestUnlockChest("StandardChest", nullptr, nullptr);
    EXPECT_EQ(LastArguments().at("FunctionParameter").at("IsTutorialChest"), false);
    StepFrames(2);
}

}  // namespace
}  // namespace torvex::test
