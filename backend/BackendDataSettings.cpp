/*
 * Finds game content for store items and catalog ids by walking each list from the front, so the
 * order of the authored entries decides between duplicates.
 */
#include "backend/BackendDataSettings.h"

#include "combat/WeaponsSettings.h"

// The reference points into this object's own fields, so it holds only while the settings live and
// their list is unchanged.
const std::string& BackendDataSettings::GetStoreSprite(const std::string& storeItemId) const {
    for (const StoreSprite& entry : _storeSprites) {
        if (entry.Id == storeItemId) return entry.Sprite;
    }
    return _defaultSprite;
}

std::shared_ptr<WeaponData> BackendDataSettings::GetWeaponData(uint8_t weaponId) const {
    // Without weapons settings (their asset failed to load, already logged) nothing matches.
    if (!Settings<WeaponsSettings>::IsLoaded()) return nullptr;
    for (const std::shared_ptr<WeaponData>& weapon : Settings<WeaponsSettings>::Instance().AllWeaponData) {
        if (weapon && weapon->ID() == weaponId) return weapon;
    }
    return nullptr;
}

std::shared_ptr<WeaponSkinData> BackendDataSettings::GetWeaponSkinData(uint8_t weaponId, uint8_t skinIndex) const {
    if (!Settings<WeaponsSettings>::IsLoaded()) return nullptr;
    for (const std::shared_ptr<WeaponSkinData>& skin : Settings<WeaponsSettings>::Instance().AllSkinData) {
        // Skins without a weapon are passed over before the weapon's id is read.
        if (skin && skin->WeaponData() && skin->WeaponData()->ID() == weaponId && skin->Index() == skinIndex) return skin;
    }
    return nullptr;
}
