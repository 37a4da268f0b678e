#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

class AmmoData;

// The ammunition of a weapon changed. The counters are the weapon's own object, not a copy.
class EventWeaponAmmoChange : public CustomEvent {
public:
    static std::unique_ptr<EventWeaponAmmoChange> Create(::AmmoData* currentAmmo) {
        auto message = EventPool<EventWeaponAmmoChange>::Create();
        message->m_currentAmmo = currentAmmo;
        return message;
    }

    ::AmmoData* CurrentAmmo() const { return m_currentAmmo; }

private:
    ::AmmoData* m_currentAmmo = nullptr;
};
