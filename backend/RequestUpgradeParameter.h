#pragma once
// Arguments of "RequestUpgradeWeapon": the weapon and the currency to pay its next level with.
#include <cstdint>
#include <string>

#include "backend/CloudScript.h"
#include "backend/PlayerInventoryHelper.h"
#include "core/GameEnums.h"
#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestUpgradeParameter {
    // The currency's backend code ("SC" for a value that is no currency).
    RequestUpgradeParameter(int32_t weaponId, CurrencyTypes currencyType)
        : WeaponId(weaponId), CurrencyType(Helper::PlayerInventoryHelper::ToKey(currencyType)) {}

    int32_t WeaponId = 0;
    std::string CurrencyType;
    std::string CatalogVersion = CloudScript::ExecutionSettings::CatalogVersion;

    static auto JsonFields() {
        using R = RequestUpgradeParameter;
        return JsonHelper::Fields(JsonHelper::Field("WeaponId", &R::WeaponId),
                                  JsonHelper::Field("CurrencyType", &R::CurrencyType),
                                  JsonHelper::Field("CatalogVersion", &R::CatalogVersion));
    }
};

}  // namespace PlayerService::Data
