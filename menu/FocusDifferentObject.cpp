/*
 * Passes the event system's selection to Target whenever this object is clicked.
 */
#include "menu/FocusDifferentObject.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/EventSystem.h"

void FocusDifferentObject::OnPointerClick(const ui::PointerEventData& /*data*/) {
    ui::EventSystem::SetSelectedGameObject(Target.Get());
}
