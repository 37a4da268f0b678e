#pragma once
#include "core/PayloadEvent.h"
#include "core/events/SkinProcessType.h"

class WeaponData;

namespace UIWindowHandler::Torvex2::MainMenu::Extra {
class SkinMenuItem;
}

// A weapon skin is previewed or applied. The list item (null when none) and the weapon
// are the sender's objects, not copies.
class EventSkinProcess
    : public PayloadEvent<EventSkinProcess, ::SkinProcessType,
                          UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem*, ::WeaponData*> {
public:
    ::SkinProcessType SkinProcessType() const { return Field<0>(); }
    UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem* SkinMenuItem() const { return Field<1>(); }
    ::WeaponData* WeaponData() const { return Field<2>(); }
};
