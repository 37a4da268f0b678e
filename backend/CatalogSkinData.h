#pragma once
// One weapon skin of the catalog (item class "WeaponSkin"). Built once by the catalog read and
// shared, never copied.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backend/CustomDataTable.h"
#include "core/GameEnums.h"

class WeaponSkinData;

namespace PlayerService::Data {

class CatalogSkinData {
public:
    // From the catalog read: "Id" and "WeaponId" through GetValue (a missing one is 0 with the
    // warning). Throws std::invalid_argument for a value that is not a decimal byte.
    CatalogSkinData(std::string itemId, std::string displayName, std::map<CurrencyTypes, int32_t> currencies,
                    const CustomDataTable& customData);
    // Rebuilt by the local player-state cache: "Id" and "WeaponId" are required (std::out_of_range
    // when missing) and there are no prices.
    CatalogSkinData(std::string itemId, std::string displayName, const CustomDataTexts& customData);

    std::string ItemId;  // weapon id + "_" + skin index
    uint8_t SkinIndex = 0;
    std::string DisplayName;
    uint8_t WeaponId = 0;
    std::optional<std::map<CurrencyTypes, int32_t>> Currencies;  // none for skins rebuilt from the cache
    std::shared_ptr<::WeaponSkinData> WeaponSkinData;            // none when no skin definition matches

    // The catalog's skin of the weapon; its skin 0 when the index is unknown; none when the
    // catalog has no skins for the weapon.
    static std::shared_ptr<CatalogSkinData> GetCatalogSkinData(uint8_t weaponId, uint8_t skinIndex);
    static std::shared_ptr<CatalogSkinData> GetCatalogSkinData(const std::string& itemId);

private:
    void FindWeaponSkinData();
};

}  // namespace PlayerService::Data
