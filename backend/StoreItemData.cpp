/*
 * Builds a store item whose category follows from its first tag, and answers price queries from
 * its currency map. Both GetPrice overloads pick a currency code and share PriceOf for the lookup.
 */
#include "backend/StoreItemData.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "backend/Keys.h"
#include "backend/PlayerInventoryHelper.h"

namespace PlayerService::Data {

StoreItemData::StoreItemData(std::string id, std::string displayName, std::string description, std::string sprite,
                             std::vector<std::string> tags, std::map<std::string, uint32_t> currencies)
    : Id(std::move(id)),
      DisplayName(std::move(displayName)),
      Description(std::move(description)),
      Tags(std::move(tags)),
      Sprite(std::move(sprite)),
      _currencies(std::move(currencies)) {
    // Must come before MainTag(), since front() on an empty vector is undefined. The message reads
    // the member Id because the parameter id has been moved from.
    if (Tags.empty()) throw std::invalid_argument("Store item " + Id + " has no tags");
    StoreItemType = Helper::PlayerInventoryHelper::ToStoreItemType(MainTag());
}

int32_t StoreItemData::PriceOf(const std::string& code) const {
    const auto it = _currencies.find(code);
    if (it == _currencies.end()) return 0;
    // Prices are stored unsigned; one above the int32 maximum is capped, so 3000000000 returns
    // 2147483647 instead of turning negative.
    return static_cast<int32_t>(std::min<uint32_t>(it->second, std::numeric_limits<int32_t>::max()));
}

int32_t StoreItemData::GetPrice() const {
    return PriceOf(GetCurrencyType());
}

int32_t StoreItemData::GetPrice(CurrencyTypes currencyType) const {
    return PriceOf(Helper::PlayerInventoryHelper::ToKey(currencyType));
}

std::string StoreItemData::GetCurrencyType() const {
    // Presence decides, not the amount: an item with "HC" 0 and "SC" 500 yields "HC", and
    // GetPrice() then returns 0.
    return _currencies.contains(Keys::Currency::HardCurrency) ? Keys::Currency::HardCurrency
                                                              : Keys::Currency::SoftCurrency;
}

}  // namespace PlayerService::Data
