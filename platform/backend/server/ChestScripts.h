#pragma once
// The cloud scripts of chests: unlocking one of the caller's chests, which draws weapon skins
// from the chest kind's drop table and compensates skins already owned, and the rewarded free
// chest, one "RC" at most once per daily-chest period.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"

#include <nlohmann/json.hpp>

namespace platform::backend {

class ChestScripts {
public:
    ChestScripts() = delete;

    // {"ChestId", "IsTutorialChest", "CatalogVersion"}: uses up one of the caller's chests of that
    // id and answers the skins drawn, [{"itemId": "<weapon>_<skin>", "userHasSkin": bool}, ...] in
    // draw order. A new skin is granted; one owned already (or drawn earlier from the same chest)
    // pays the drop table's compensation for its rarity instead. Default skins (index 0) are
    // never drawn. The first tutorial chest of an account draws skins the caller does not own
    // yet. "9" for another catalog version or an id that is no chest with a drop table; "8" when
    // the caller holds no such chest.
    static BackendResult<nlohmann::json> RequestUnlockChest(CloudScriptContext& context);
    // No arguments: grants one "RC" when none was granted within the daily-chest period (the
    // recharge time of "ST"); true when granted, false otherwise.
    static BackendResult<nlohmann::json> RequestRewardedFreeChest(CloudScriptContext& context);
};

}  // namespace platform::backend
