#pragma once
// The owned weapon instances of a player's backend record.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace PlayerService::Data {

class PlayerWeaponData;

class IPlayerInventoryData {
public:
    virtual ~IPlayerInventoryData() = default;

    virtual const std::map<uint8_t, std::shared_ptr<PlayerWeaponData>>& Weapons() const = 0;
    virtual void AddWeaponToInventory(const std::string& weaponIdText, std::shared_ptr<PlayerWeaponData> instance) = 0;
};

}  // namespace PlayerService::Data
