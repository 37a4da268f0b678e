#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

class WeaponData;

// A weapon was bought in the buy menu. The definition is the sender's object, not a copy.
class EventWeaponBought : public CustomEvent {
public:
    static std::unique_ptr<EventWeaponBought> Create(::WeaponData* boughtWeaponData) {
        auto message = EventPool<EventWeaponBought>::Create();
        message->m_boughtWeaponData = boughtWeaponData;
        return message;
    }

    ::WeaponData* BoughtWeaponData() const { return m_boughtWeaponData; }

private:
    ::WeaponData* m_boughtWeaponData = nullptr;
};
