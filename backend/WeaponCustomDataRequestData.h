#pragma once
// The record of the two weapon scripts ("RequestEquipSkin", "RequestUpgradeWeapon"): the weapon
// id and the caller's callbacks, each of which also gets the weapon id. Either may be absent.
#include <cstdint>
#include <functional>
#include <string>

namespace PlayerService::Data {

struct WeaponCustomDataRequestData {
    int32_t WeaponId = 0;
    std::function<void(int32_t weaponId, const std::string& resultText)> ResultCallback;
    std::function<void(int32_t weaponId, const std::string& errorText)> ErrorCallback;

    void RaiseResult(const std::string& resultText) const {
        if (ResultCallback) ResultCallback(WeaponId, resultText);
    }
    void RaiseError(const std::string& errorText) const {
        if (ErrorCallback) ErrorCallback(WeaponId, errorText);
    }
};

}  // namespace PlayerService::Data
