#pragma once
// A catalog weapon and its upgrade levels: the numbers that drive combat and the upgrade
// economy, read from the custom data of the catalog item. Built once by the catalog read and
// shared, never copied: weapon instances point at their level's record.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/CustomDataTable.h"
#include "backend/Requirements.h"
#include "core/GameEnums.h"

class WeaponData;

namespace PlayerService::Data {

class CatalogWeaponData {
public:
    class LevelData {
    public:
        // Reads the level's values under "L" + level + suffix. A missing key gives 0 with the
        // warning "There is no data for : <key>"; a value that is not a number of the field's
        // kind throws std::invalid_argument.
        LevelData(int32_t level, const CustomDataTable& customData);

        int32_t Level = 0;
        // The upgrade price to reach this level per currency; -1 when it is not sold for one.
        std::map<CurrencyTypes, int32_t> PriceList;
        std::map<Requirements, int32_t> BuyRequirements;
        float Damage = 0.0f;      // per hit, before body-part factors
        float DeployTime = 0.0f;  // seconds
        float ReloadTime = 0.0f;  // seconds
        int32_t AmmoPerClip = 0;
        int32_t MaxAmmo = 0;      // spare rounds when full
        float FireRate = 0.0f;    // seconds between two shots
        float Range = 0.0f;       // world units
        float Spread = 0.0f;
        float MovementSpeed = 0.0f;  // percent of the base speed

        int32_t SoftCurrencyPrice() const;
        int32_t HardCurrencyPrice() const;
    };

    // Builds levels 1 to "Total_Level_Count" (none for a count of 0 or less). "Total_Level_Count"
    // and "Price" are required: a missing one, or any value that does not read as its kind,
    // throws (std::out_of_range or std::invalid_argument) and no entry is made.
    CatalogWeaponData(std::string displayName, std::shared_ptr<::WeaponData> weaponData, std::vector<std::string> tags,
                      const CustomDataTable& customData);

    std::vector<std::string> Tags;
    std::string DisplayName;
    std::shared_ptr<::WeaponData> WeaponData;  // none when no definition has the id
    int32_t Price = 0;                         // in-match money
    std::map<int32_t, std::shared_ptr<LevelData>> Levels;

    // The catalog entry of the weapon. Throws std::out_of_range when the catalog does not have it
    // (or there is no catalog yet).
    static std::shared_ptr<CatalogWeaponData> GetCatalogWeaponData(uint8_t weaponId);
};

}  // namespace PlayerService::Data
