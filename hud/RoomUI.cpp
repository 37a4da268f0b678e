#include "hud/RoomUI.h"

#include "combat/LocalInventoryManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventAimChange.h"

void RoomUI::ActivateButtons(int32_t buttonNo, bool activate, bool tutorialOverride) {
    if (GameSettings::tutorial() && !tutorialOverride) return;
    m_buttons[buttonNo] = activate;
}

void RoomUI::Aim() {
    LocalInventoryManager* manager = LocalInventoryManager::Instance();
    if (!manager) return;
    manager->IsAiming = !manager->IsAiming;
    EventManager::Send(EventAimChange::Create(manager->IsAiming));
    manager->SetIsScopeAutoClosed(false);
}

std::optional<bool> RoomUI::IsButtonActive(int32_t buttonNo) const {
    const auto it = m_buttons.find(buttonNo);
    if (it == m_buttons.end()) return std::nullopt;
    return it->second;
}
