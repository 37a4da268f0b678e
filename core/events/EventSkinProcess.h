#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/SkinProcessType.h"

class WeaponData;

namespace UIWindowHandler::Torvex2::MainMenu::Extra {
class SkinMenuItem;
}

// A weapon skin is previewed or applied. The list item (null when none) and the weapon
// are the sender's objects, not copies.
class EventSkinProcess : public CustomEvent {
public:
    static std::unique_ptr<EventSkinProcess> Create(::SkinProcessType skinProcessType,
                                                    UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem* skinMenuItem,
                                                    ::WeaponData* weaponData) {
        auto message = EventPool<EventSkinProcess>::Create();
        message->m_skinProcessType = skinProcessType;
        message->m_skinMenuItem = skinMenuItem;
        message->m_weaponData = weaponData;
        return message;
    }

    ::SkinProcessType SkinProcessType() const { return m_skinProcessType; }
    UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem* SkinMenuItem() const { return m_skinMenuItem; }
    ::WeaponData* WeaponData() const { return m_weaponData; }

private:
    ::SkinProcessType m_skinProcessType = {};
    UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem* m_skinMenuItem = nullptr;
    ::WeaponData* m_weaponData = nullptr;
};
