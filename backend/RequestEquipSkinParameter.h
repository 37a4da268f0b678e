#pragma once
// Arguments of "RequestEquipSkin": the weapon and the skin index to put on it.
#include <cstdint>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestEquipSkinParameter {
    RequestEquipSkinParameter(int32_t weaponId, int32_t skinId) : WeaponId(weaponId), SkinId(skinId) {}

    int32_t WeaponId = 0;
    int32_t SkinId = 0;

    static auto JsonFields() {
        using R = RequestEquipSkinParameter;
        return JsonHelper::Fields(JsonHelper::Field("WeaponId", &R::WeaponId), JsonHelper::Field("SkinId", &R::SkinId));
    }
};

}  // namespace PlayerService::Data
