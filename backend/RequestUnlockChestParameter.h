#pragma once
// Arguments of "RequestUnlockChest": the chest item id and whether it is the chest of the running
// "PremiumChest" tutorial. The caller decides the flag when it builds the record, from the
// tutorial state at that moment.
#include <string>
#include <utility>

#include "backend/CloudScript.h"
#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestUnlockChestParameter {
    RequestUnlockChestParameter(std::string chestId, bool isTutorialChest)
        : ChestId(std::move(chestId)), IsTutorialChest(isTutorialChest) {}

    std::string ChestId;
    bool IsTutorialChest = false;
    std::string CatalogVersion = CloudScript::ExecutionSettings::CatalogVersion;

    static auto JsonFields() {
        using R = RequestUnlockChestParameter;
        return JsonHelper::Fields(JsonHelper::Field("ChestId", &R::ChestId),
                                  JsonHelper::Field("IsTutorialChest", &R::IsTutorialChest),
                                  JsonHelper::Field("CatalogVersion", &R::CatalogVersion));
    }
};

}  // namespace PlayerService::Data
