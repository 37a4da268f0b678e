#pragma once
#include "core/PayloadEvent.h"

namespace PlayerService::Store::UI {
class WeaponItemUpgrade;
}

// A weapon upgrade was bought. The level card is the sender's object, not a copy.
class EventBuyUpgradeComplete
    : public PayloadEvent<EventBuyUpgradeComplete, PlayerService::Store::UI::WeaponItemUpgrade*> {
public:
    PlayerService::Store::UI::WeaponItemUpgrade* WeaponItemUpgrade() const { return Field<0>(); }
};
