#pragma once
#include "core/PayloadEvent.h"

class AmmoData;

// The ammunition of a weapon changed. The counters are the weapon's own object, not a copy.
class EventWeaponAmmoChange : public PayloadEvent<EventWeaponAmmoChange, ::AmmoData*> {
public:
    ::AmmoData* CurrentAmmo() const { return Field<0>(); }
};
