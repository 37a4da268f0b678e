#pragma once
// The three backend calls that spend or unlock things: buying a catalog item with virtual
// currency, upgrading a weapon and unlocking a chest (the last two are cloud scripts sent on the
// gateway's frame). A component of the loading scene that lives for the run and keeps nothing
// between calls; each answer reaches the callbacks given with its own call, and an absent
// callback is skipped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/RequestData.h"
#include "core/GameEnums.h"
#include "platform/backend/ItemInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class UnlockChestResult;

namespace PlayerService::Data {
class StoreItemData;
}

namespace PlayerService::Store {

class BackendStoreManager : public engine::Script {
public:
    using WeaponCallback = std::function<void(int32_t weaponId, const std::string& text)>;
    using UnlockCallback = std::function<void(const std::shared_ptr<::UnlockChestResult>& result)>;

    BackendStoreManager();
    ~BackendStoreManager() override;

    // Set when it is created (a later one replaces it); null before.
    static BackendStoreManager* Instance();

    // Buys the item for the price in the currency code ("HC", "SC", "ST" or "RC"); the result is
    // the item instances the backend granted, as it lists them. An error is logged as "Error : "
    // and the error text, then given to the error callback.
    void RequestPurchaseItem(const std::string& itemId, int32_t price, const std::string& currencyCode,
                             Data::Callback<std::vector<platform::backend::ItemInstance>> onResult, Data::ErrorTextCallback onError);
    // At the item's price: its "HC" price when it has one, else its "SC" price.
    void RequestPurchaseItem(const Data::StoreItemData& item, Data::Callback<std::vector<platform::backend::ItemInstance>> onResult,
                             Data::ErrorTextCallback onError);
    // "RequestUpgradeWeapon" in the currency; the result callback gets the weapon id and the
    // script's result code ("5" when upgraded). An error is logged, then given with the weapon id.
    void RequestUpgradeWeapon(int32_t weaponId, CurrencyTypes currencyType, WeaponCallback onResult,
                              WeaponCallback onError);
    // "RequestUnlockChest": the result callback gets the items granted, or the error "8" when the
    // player holds no such chest; any other answer that is not an item list, and a failed call,
    // reach the error callback with that answer or the error text as the error. Every result
    // carries the chest id. The chest is the tutorial's while the "PremiumChest" chest is opened
    // with a tutorial running.
    void RequestUnlockChest(const std::string& chestId, UnlockCallback onResult, UnlockCallback onError);

protected:
    void Awake() override;

private:
    struct State;
};

}  // namespace PlayerService::Store
