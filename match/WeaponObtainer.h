#pragma once
// The avatar's pick-up trigger for dropped weapons. Only the local avatar picks up, so it is
// enabled on the local avatar alone and checks that it is the local one.
#include <cstdint>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class DroppedWeapon;
class PlayerNetwork;

class WeaponObtainer : public engine::Script {
public:
    static constexpr const char* kObtainableTag = "Obtainable";

    bool IsTriggered() const { return _isTriggered; }

    engine::Ref<PlayerNetwork> _playerNetwork;
    bool _isTriggered = false;
    engine::Ref<DroppedWeapon> _weaponOnFloor;
    int64_t _lastWeaponUniqueId = -1;

protected:
    void Awake() override;
    void OnTriggerEnter(physics::Collider* other) override;
    void OnTriggerExit(physics::Collider* other) override;
};
