#pragma once
#include <memory>
#include <utility>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}

// The local player started drawing a weapon. The instance is shared, not copied.
class EventStartWeaponSwitch : public CustomEvent {
public:
    static std::unique_ptr<EventStartWeaponSwitch> Create(
        std::shared_ptr<PlayerService::Data::PlayerWeaponData> playerWeaponData) {
        auto message = EventPool<EventStartWeaponSwitch>::Create();
        message->m_playerWeaponData = std::move(playerWeaponData);
        return message;
    }

    const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& PlayerWeaponData() const { return m_playerWeaponData; }

private:
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> m_playerWeaponData;
};
