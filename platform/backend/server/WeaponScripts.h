#pragma once
// The cloud scripts that change one of the caller's weapons: equipping a skin and upgrading by one
// level. Prices and requirements come from the server's catalog; a refusal answers its result code
// and changes nothing.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"

#include <nlohmann/json.hpp>

namespace platform::backend {

class WeaponScripts {
public:
    WeaponScripts() = delete;

    // {"WeaponId", "SkinId"}: puts an owned skin on an owned weapon (the default skin, index 0,
    // comes with its weapon). "5"; "2" without the weapon, "3" without the skin.
    static BackendResult<nlohmann::json> RequestEquipSkin(CloudScriptContext& context);
    // {"WeaponId", "CurrencyType", "CatalogVersion"}: raises an owned weapon to its next level for
    // that level's catalog price in the currency ("SC" or "HC"). "5"; "9" another catalog version,
    // "2" no such weapon owned, "7" no further level, "1" no price in that currency, "0" the
    // player's level is below the level's requirement, "6" the balance is too low, "4" the
    // weapon's stored level is unreadable.
    static BackendResult<nlohmann::json> RequestUpgradeWeapon(CloudScriptContext& context);
};

}  // namespace platform::backend
