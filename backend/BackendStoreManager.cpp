/*
 * Sends purchases, weapon upgrades and chest unlocks to the backend and passes the answers to the
 * caller's callbacks. Purchases go straight to the backend client, while upgrades and unlocks run
 * as cloud scripts through the data gateway. Each request carries a record with its callbacks,
 * from which the answer is routed back. When the client or the gateway is absent the request is
 * logged and dropped, and neither callback runs.
 */
#include "backend/BackendStoreManager.h"

#include <optional>
#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/CloudScript.h"
#include "backend/Keys.h"
#include "backend/RequestUnlockChestParameter.h"
#include "backend/RequestUpgradeParameter.h"
#include "backend/StoreItemData.h"
#include "backend/UnlockChestCustomRequestData.h"
#include "backend/UnlockChestResult.h"
#include "backend/WeaponCustomDataRequestData.h"
#include "core/JsonHelper.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/PurchaseItemRequest.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"
#include "tutorial/TutorialController.h"

namespace PlayerService::Store {

using Data::BackendDataManager;
using Data::CloudScript;

namespace {

// The operation name serves only the log line; a null return tells the caller to stop before
// anything is sent.
BackendDataManager* Gateway(const char* operation) {
    BackendDataManager* gateway = BackendDataManager::Instance();
    if (!gateway) engine::LogError(std::string("There is no backend gateway: ") + operation + " is not sent");
    return gateway;
}

// The chest of the "PremiumChest" tutorial is opened while that tutorial runs.
bool IsTutorialChest(const std::string& chestId) {
    // Both conditions have to hold: the PremiumChest outside a tutorial gives false, and so does
    // another chest during one. A missing controller counts as no tutorial.
    const TorvexTutorial::TutorialController* tutorial = TorvexTutorial::TutorialController::TryInstance();
    return chestId == Data::Keys::UnlockChest::PremiumChest && tutorial && tutorial->IsInTutorial();
}

// Stamps the chest name on a result built from items or from a text alone, so success and failure
// callbacks both learn which chest is meant.
std::shared_ptr<UnlockChestResult> Unlocked(const std::string& chestId, UnlockChestResult result) {
    result.ChestName = chestId;
    return std::make_shared<UnlockChestResult>(std::move(result));
}

}  // namespace

BackendStoreManager::BackendStoreManager() = default;
BackendStoreManager::~BackendStoreManager() = default;

struct BackendStoreManager::State {
    engine::Ref<BackendStoreManager> t_instance;
};

BackendStoreManager* BackendStoreManager::Instance() { return engine::WorldLocal<State>::Get().t_instance.Get(); }

void BackendStoreManager::Awake() {
    engine::WorldLocal<State>::Get().t_instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

// Price and currency are sent as the caller gives them, with no check here.
void BackendStoreManager::RequestPurchaseItem(const std::string& itemId, int32_t price, const std::string& currencyCode,
                                              Data::Callback<std::vector<platform::backend::ItemInstance>> onResult,
                                              Data::ErrorTextCallback onError) {
    platform::backend::IBackendClient* client = platform::backend::IBackendClient::Current();
    if (!client) {
        engine::LogError("No backend client is installed: the purchase of " + itemId + " is not sent");
        // Neither callback is raised on this path, so a caller that waits for one would go on
        // waiting.
        return;
    }
    platform::backend::PurchaseItemRequest request;
    request.ItemId = itemId;
    request.Price = price;
    request.VirtualCurrency = currencyCode;
    // The callbacks are moved into the record, so the parameters must not be used after this line.
    // Both lambdas below copy the record, which keeps the callbacks alive until the answer comes.
    const Data::RequestData<std::vector<platform::backend::ItemInstance>> record{BackendDataManager::LocalPlayerBackendID(),
                                                                      std::move(onResult), std::move(onError)};
    const engine::Ref<BackendStoreManager> self(this);
    client->PurchaseItem(
        request,
        [self, record](const std::vector<platform::backend::ItemInstance>& items) {
            // An answer that arrives after this manager is gone is dropped, even though the
            // purchase itself may have gone through.
            if (self) record.RaiseResult(items);
        },
        [self, record](const platform::backend::BackendError& error) {
            if (!self) return;
            engine::LogError("Error : " + error.Message);
            record.RaiseError(error.Message);
        });
}

void BackendStoreManager::RequestPurchaseItem(const Data::StoreItemData& item,
                                              Data::Callback<std::vector<platform::backend::ItemInstance>> onResult,
                                              Data::ErrorTextCallback onError) {
    // Takes id, price and currency from the store item, so the request names what the item states.
    RequestPurchaseItem(item.Id, item.GetPrice(), item.GetCurrencyType(), std::move(onResult), std::move(onError));
}

void BackendStoreManager::RequestUpgradeWeapon(int32_t weaponId, CurrencyTypes currencyType, WeaponCallback onResult,
                                               WeaponCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestUpgradeWeapon;
    BackendDataManager* gateway = Gateway(script);
    if (!gateway) return;
    // The record with the weapon id and both callbacks goes to the gateway and comes back as the
    // second argument of the handlers. They capture nothing, so unlike the purchase handlers they
    // do not depend on this manager still existing.
    gateway->ExecuteCloudScript<Data::WeaponCustomDataRequestData>(
        script, BackendDataManager::ScriptArgument(Data::RequestUpgradeParameter(weaponId, currencyType)), true,
        {weaponId, std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const Data::WeaponCustomDataRequestData& record) {
            // The script's text is passed on unread, so a code that stands for a refusal arrives
            // here as a result too and the caller has to interpret it. A script that returned no
            // text gives an empty string.
            record.RaiseResult(BackendDataManager::ScriptResultText(result).value_or(""));
        },
        [](const platform::backend::BackendError& error, const Data::WeaponCustomDataRequestData& record) {
            engine::LogError(error.Message);
            record.RaiseError(error.Message);
        });
}

void BackendStoreManager::RequestUnlockChest(const std::string& chestId, UnlockCallback onResult, UnlockCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestUnlockChest;
    BackendDataManager* gateway = Gateway(script);
    if (!gateway) return;
    // The tutorial flag is worked out when the request is built, so a tutorial that ends before
    // the answer does not change what was sent.
    gateway->ExecuteCloudScript<Data::UnlockChestCustomRequestData>(
        script, BackendDataManager::ScriptArgument(Data::RequestUnlockChestParameter(chestId, IsTutorialChest(chestId))),
        true, {chestId, std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const Data::UnlockChestCustomRequestData& record) {
            const std::optional<std::string> text = BackendDataManager::ScriptResultText(result);
            // Not owning the chest is reported through the result callback, not the error
            // callback. A receiver therefore has to look at the result before it treats the call
            // as an opened chest. This test comes before the parsing because the code is plain
            // text, not a list of items.
            if (text && *text == CloudScript::FunctionResultCodes::PlayerDontHaveChestButAttemptedToOpen) {
                if (record.ResultCallback) record.ResultCallback(Unlocked(record.ChestName, UnlockChestResult(*text)));
                return;
            }
            std::optional<std::vector<UnlockedItem>> items;
            // Without a text nothing is parsed and the items stay unset, which leads to the
            // failure below.
            if (text) items = JsonHelper::Deserialize<std::vector<UnlockedItem>>(*text);
            // Asks whether parsing gave a list, not whether the list has entries.
            if (items) {
                if (record.ResultCallback) record.ResultCallback(Unlocked(record.ChestName, UnlockChestResult(*items)));
                return;
            }
            // Any other code is a failure of the unlock, not an empty success.
            const std::string problem = text.value_or("no result");
            engine::LogError("Cloud script RequestUnlockChest of " + record.ChestName + " answered " + problem);
            // The problem text, either the script's own answer or "no result", travels in the
            // result object, so the error callback has the same form as the success callback.
            if (record.ErrorCallback) record.ErrorCallback(Unlocked(record.ChestName, UnlockChestResult(problem)));
        },
        [](const platform::backend::BackendError& error, const Data::UnlockChestCustomRequestData& record) {
            // The call itself failed, so there is no script answer to read and the backend's
            // message takes its place.
            if (record.ErrorCallback) record.ErrorCallback(Unlocked(record.ChestName, UnlockChestResult(error.Message)));
        });
}

}  // namespace PlayerService::Store
