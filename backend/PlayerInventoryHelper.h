#pragma once
// Stateless functions between backend results and the player records: currency codes, store
// categories, catalog level keys and values, weapon unique ids and instance copies.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/CatalogWeaponData.h"
#include "backend/CustomDataTable.h"
#include "core/GameEnums.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}

namespace PlayerService::Helper {

class PlayerInventoryHelper {
public:
    PlayerInventoryHelper() = delete;

    // "HC", "SC" or "ST"; "SC" for any other value.
    static std::string ToKey(CurrencyTypes currencyType);
    // HardCurrency for "HC", SpinTicket for "ST", SoftCurrency for anything else.
    static CurrencyTypes ToCurrency(std::string_view code);
    // "CurrencyExchange" 1, "Gold" 2, "Case" 3, anything else 1.
    static StoreCategory ToStoreItemType(std::string_view tag);
    // The backend's prices by currency. A second price for one currency is logged ("Double
    // currency type was entered") and left out; a price under its own code ("HC", "SC", "ST")
    // wins over one that only falls back to soft currency.
    static std::map<CurrencyTypes, int32_t> GetCurrencies(const std::map<std::string, uint32_t>& prices);

    // "L" + level text + suffix: level 3's damage is under "L3_Damage".
    static std::string LevelKey(std::string_view suffix, std::string_view levelText);
    // The text form of the value under the key; a missing key is the warning
    // "There is no data for : <key>" and "0".
    static std::string GetValue(const Data::CustomDataTable& customData, const std::string& key);
    static std::string GetValue(const Data::CustomDataTexts& customData, const std::string& key);
    // The level's record, or level 1's when the weapon has no such level; none when it has no
    // levels at all.
    static std::shared_ptr<Data::CatalogWeaponData::LevelData> GetLevel(const Data::CatalogWeaponData& catalogWeapon,
                                                                         int32_t level);

    // Room player id + instance id x 10^5 + weapon id x 10^9, in 64 bits.
    static int64_t CalculateUniqueId(int16_t playerId, int16_t instanceId, uint8_t weaponId);
    // From the instance's owner (-1 without one), instance id and weapon id.
    static int64_t CalculateUniqueId(const Data::PlayerWeaponData& instance);

    // A copy with the next instance id of the source.
    static std::shared_ptr<Data::PlayerWeaponData> CreateInstance(const std::shared_ptr<Data::PlayerWeaponData>& instance);
    // A copy with the given instance id.
    static std::shared_ptr<Data::PlayerWeaponData> CreateCopy(const std::shared_ptr<Data::PlayerWeaponData>& instance,
                                                              int16_t instanceId);

    // The text split at every separator, each part a decimal byte. Throws std::invalid_argument
    // for a part that is not one.
    static std::vector<uint8_t> SplitToByte(std::string_view text, char separator);
};

}  // namespace PlayerService::Helper
