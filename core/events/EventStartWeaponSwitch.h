#pragma once
#include <memory>

#include "core/PayloadEvent.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}

// The local player started drawing a weapon. The instance is shared, not copied.
class EventStartWeaponSwitch
    : public PayloadEvent<EventStartWeaponSwitch, std::shared_ptr<PlayerService::Data::PlayerWeaponData>> {
public:
    const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& PlayerWeaponData() const { return Field<0>(); }
};
