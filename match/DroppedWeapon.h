#pragma once
// A weapon lying in the world, waiting to be picked up: the template's definition and model, the
// dropped instance, and how long it has lain.
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}
namespace media {
class Renderer;
}
class WeaponData;

class DroppedWeapon : public engine::Script {
public:
    // Keeps the instance and dresses the model in its skin.
    void Init(std::shared_ptr<PlayerService::Data::PlayerWeaponData> playerWeaponData);

    const std::shared_ptr<::WeaponData>& WeaponData() const { return _weaponData; }

    std::shared_ptr<::WeaponData> _weaponData;
    std::vector<engine::Ref<media::Renderer>> _renderers;
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> PlayerWeaponData;
    float CurrentDecayTime = 0.0f;
};
