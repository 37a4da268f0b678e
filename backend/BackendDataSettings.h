#pragma once
// Ties catalog entries to the game's own content: the picture of each store item, and the
// weapon and skin definitions of catalog ids. Authored as assets/backend/BackendDataSettings.json;
// pictures are asset names. The lookups read the weapons settings on every call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/JsonHelper.h"

class WeaponData;
class WeaponSkinData;

class BackendDataSettings {
public:
    struct StoreSprite {
        std::string Id;  // a store item id of the catalog
        std::string Sprite;

        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("Id", &StoreSprite::Id),
                                      JsonHelper::Field("Sprite", &StoreSprite::Sprite));
        }
    };

    std::string _defaultSprite;
    std::vector<StoreSprite> _storeSprites;

    // The first entry's picture for the id (exact match), else the default picture.
    const std::string& GetStoreSprite(const std::string& storeItemId) const;
    // The first definition with the id; none when there is none (or no weapons settings).
    std::shared_ptr<WeaponData> GetWeaponData(uint8_t weaponId) const;
    // The first skin of that weapon with that index; none when there is none.
    std::shared_ptr<WeaponSkinData> GetWeaponSkinData(uint8_t weaponId, uint8_t skinIndex) const;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_defaultSprite", &BackendDataSettings::_defaultSprite),
                                  JsonHelper::Field("_storeSprites", &BackendDataSettings::_storeSprites));
    }
};
