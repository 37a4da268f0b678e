#pragma once
// A weapon lying in the world, waiting to be picked up. For now only the instance it carries.
#include <memory>

#include "platform/engine/Script.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}

class DroppedWeapon : public engine::Script {
public:
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> PlayerWeaponData;
};
