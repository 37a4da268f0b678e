/*
 * Builds a weapon skin record from the custom data of a catalog item or from cached texts, then
 * attaches the matching skin definition. Both constructors parse the two byte ids first and look
 * the definition up last, because the lookup is keyed by them. The static lookups go through the
 * data manager and give null while there is none.
 */
#include "backend/CatalogSkinData.h"

#include <stdexcept>
#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/PlayerInventoryHelper.h"

namespace PlayerService::Data {

using Helper::PlayerInventoryHelper;
using SkinKeys = Keys::CatalogSkinDCustomData;

CatalogSkinData::CatalogSkinData(std::string itemId, std::string displayName, std::map<CurrencyTypes, int32_t> currencies,
                                 const CustomDataTable& customData)
    : ItemId(std::move(itemId)), DisplayName(std::move(displayName)), Currencies(std::move(currencies)) {
    SkinIndex = DecimalText::ToByte(PlayerInventoryHelper::GetValue(customData, SkinKeys::Id), SkinKeys::Id);
    WeaponId = DecimalText::ToByte(PlayerInventoryHelper::GetValue(customData, SkinKeys::WeaponId), SkinKeys::WeaponId);
    FindWeaponSkinData();
}

CatalogSkinData::CatalogSkinData(std::string itemId, std::string displayName, const CustomDataTexts& customData)
    : ItemId(std::move(itemId)), DisplayName(std::move(displayName)) {
    // The message reads the member ItemId because the parameter itemId has already been moved from
    // at this point.
    const auto required = [&](const char* key) {
        const auto it = customData.find(key);
        if (it == customData.end()) throw std::out_of_range("Skin " + ItemId + " has no " + key);
        return DecimalText::ToByte(it->second, key);
    };
    SkinIndex = required(SkinKeys::Id);
    WeaponId = required(SkinKeys::WeaponId);
    FindWeaponSkinData();
}

// Leaves WeaponSkinData null while the manager or its settings do not exist. This class does not
// look again later, so the settings must be in place before skins are built if they are to have a
// definition.
void CatalogSkinData::FindWeaponSkinData() {
    BackendDataManager* manager = BackendDataManager::Instance();
    if (manager && manager->Settings()) WeaponSkinData = manager->Settings()->GetWeaponSkinData(WeaponId, SkinIndex);
}

std::shared_ptr<CatalogSkinData> CatalogSkinData::GetCatalogSkinData(uint8_t weaponId, uint8_t skinIndex) {
    BackendDataManager* manager = BackendDataManager::Instance();
    return manager ? manager->FindSkin(weaponId, skinIndex) : nullptr;
}

std::shared_ptr<CatalogSkinData> CatalogSkinData::GetCatalogSkinData(const std::string& itemId) {
    BackendDataManager* manager = BackendDataManager::Instance();
    return manager ? manager->FindSkin(itemId) : nullptr;
}

}  // namespace PlayerService::Data
