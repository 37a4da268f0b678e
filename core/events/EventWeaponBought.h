#pragma once
#include "core/PayloadEvent.h"

class WeaponData;

// A weapon was bought in the buy menu. The definition is the sender's object, not a copy.
class EventWeaponBought : public PayloadEvent<EventWeaponBought, ::WeaponData*> {
public:
    ::WeaponData* BoughtWeaponData() const { return Field<0>(); }
};
