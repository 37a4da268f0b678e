#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

namespace PlayerService::Store::UI {
class WeaponItemUpgrade;
}

// A weapon upgrade was bought. The level card is the sender's object, not a copy.
class EventBuyUpgradeComplete : public CustomEvent {
public:
    static std::unique_ptr<EventBuyUpgradeComplete> Create(PlayerService::Store::UI::WeaponItemUpgrade* weaponItemUpgrade) {
        auto message = EventPool<EventBuyUpgradeComplete>::Create();
        message->m_weaponItemUpgrade = weaponItemUpgrade;
        return message;
    }

    PlayerService::Store::UI::WeaponItemUpgrade* WeaponItemUpgrade() const { return m_weaponItemUpgrade; }

private:
    PlayerService::Store::UI::WeaponItemUpgrade* m_weaponItemUpgrade = nullptr;
};
