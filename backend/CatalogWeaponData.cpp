/*
 * Turns the flat custom data of a catalog weapon into one record per upgrade level. The weapon's
 * constructor reads the level count and the price, then builds a LevelData for each level, which
 * composes its own keys and parses the texts found under them. A value that cannot be parsed
 * throws through both constructors, so no half-filled weapon is left behind.
 */
#include "backend/CatalogWeaponData.h"

#include <stdexcept>
#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/PlayerInventoryHelper.h"

namespace PlayerService::Data {

using Helper::PlayerInventoryHelper;

namespace {

// The presence check comes first because GetValue answers a missing key with 0 and a warning,
// which would pass for a real count or price.
std::string Required(const CustomDataTable& customData, const char* key) {
    if (!customData.contains(key)) throw std::out_of_range(std::string("The catalog weapon has no ") + key);
    return PlayerInventoryHelper::GetValue(customData, key);
}

}  // namespace

CatalogWeaponData::LevelData::LevelData(int32_t level, const CustomDataTable& customData) : Level(level) {
    using Custom = Keys::CatalogCustomData;
    const std::string levelText = std::to_string(level);
    // Hands the composed key back through the reference so that a parse error can name it: level 3
    // with the suffix "_Damage" gives "L3_Damage".
    const auto value = [&](const char* suffix, std::string& key) {
        key = PlayerInventoryHelper::LevelKey(suffix, levelText);
        return PlayerInventoryHelper::GetValue(customData, key);
    };
    std::string key;
    const auto integer = [&](const char* suffix) {
        // The text is fetched in its own statement because that call also fills key. Inside the
        // argument list of the conversion the order would be unspecified, and the error could name
        // the previous key.
        const std::string text = value(suffix, key);
        return DecimalText::ToInt32(text, key);
    };
    const auto number = [&](const char* suffix) {
        const std::string text = value(suffix, key);
        return DecimalText::ToFloat(text, key);
    };
    PriceList[CurrencyTypes::SoftCurrency] = integer(Custom::SoftCurrencyLevelPrice);
    PriceList[CurrencyTypes::HardCurrency] = integer(Custom::HardCurrencyLevelPrice);
    BuyRequirements[Requirements::PlayerLevel] = integer(Custom::RequiredPlayerLevel);
    Damage = number(Custom::Damage);
    DeployTime = number(Custom::DeployTime);
    ReloadTime = number(Custom::ReloadTime);
    AmmoPerClip = integer(Custom::AmmoPerClip);
    MaxAmmo = integer(Custom::MaxAmmo);
    FireRate = number(Custom::FireRate);
    Range = number(Custom::Range);
    Spread = number(Custom::Spread);
    MovementSpeed = number(Custom::MovementSpeed);
}

// The constructor fills both currencies, so at() can throw only if the entry was removed from the
// public map afterwards.
int32_t CatalogWeaponData::LevelData::SoftCurrencyPrice() const {
    return PriceList.at(CurrencyTypes::SoftCurrency);
}

int32_t CatalogWeaponData::LevelData::HardCurrencyPrice() const {
    return PriceList.at(CurrencyTypes::HardCurrency);
}

CatalogWeaponData::CatalogWeaponData(std::string displayName, std::shared_ptr<::WeaponData> weaponData,
                                     std::vector<std::string> tags, const CustomDataTable& customData)
    : Tags(std::move(tags)), DisplayName(std::move(displayName)), WeaponData(std::move(weaponData)) {
    using Custom = Keys::CatalogCustomData;
    const int32_t totalLevelCount = DecimalText::ToInt32(Required(customData, Custom::TotalLevelCount), Custom::TotalLevelCount);
    Price = DecimalText::ToInt32(Required(customData, Custom::BuyPrice), Custom::BuyPrice);
    // Levels travel as a byte; a larger count can only be an authoring error.
    if (totalLevelCount > 255) {
        throw std::out_of_range(std::string(Custom::TotalLevelCount) + " " + std::to_string(totalLevelCount) +
                                " is more than 255 levels");
    }
    // Levels count from 1, so a total of 3 gives the map keys 1, 2 and 3, and there is no entry 0.
    for (int32_t level = 1; level <= totalLevelCount; ++level) {
        Levels.emplace(level, std::make_shared<LevelData>(level, customData));
    }
}

std::shared_ptr<CatalogWeaponData> CatalogWeaponData::GetCatalogWeaponData(uint8_t weaponId) {
    BackendDataManager* manager = BackendDataManager::Instance();
    if (manager) {
        const auto it = manager->WeaponCatalogItems().find(weaponId);
        if (it != manager->WeaponCatalogItems().end()) return it->second;
    }
    // Reached both without a manager and with an unknown id. Callers need no null check, unlike
    // with the skin lookups, but must be ready for the exception.
    throw std::out_of_range("Weapon " + std::to_string(weaponId) + " is not in the catalog");
}

}  // namespace PlayerService::Data
