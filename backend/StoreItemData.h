#pragma once
// A store item of the catalog (item class "Store"). Its category comes from its first tag.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/GameEnums.h"

namespace PlayerService::Data {

class StoreItemData {
public:
    // Throws std::invalid_argument for an item without tags: the first tag is its main tag.
    StoreItemData(std::string id, std::string displayName, std::string description, std::string sprite,
                  std::vector<std::string> tags, std::map<std::string, uint32_t> currencies);

    std::string Id;
    std::string DisplayName;
    std::string Description;
    std::vector<std::string> Tags;
    ::StoreCategory StoreItemType = ::StoreCategory::CurrencyExchange;
    std::string Sprite;  // the store picture's asset name

    const std::string& MainTag() const { return Tags.front(); }
    // The "HC" price when the item has one, else the "SC" price; 0 when it has neither.
    int32_t GetPrice() const;
    // The price under the currency's backend code; 0 when the item is not sold for it.
    int32_t GetPrice(CurrencyTypes currencyType) const;
    // "HC" when the item has an "HC" price, else "SC".
    std::string GetCurrencyType() const;
    const std::map<std::string, uint32_t>& Currencies() const { return _currencies; }

private:
    int32_t PriceOf(const std::string& code) const;

    std::map<std::string, uint32_t> _currencies;
};

}  // namespace PlayerService::Data
