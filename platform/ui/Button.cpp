/*
 * Puts pointer and programmatic clicks behind one clickable check.
 */
#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"

namespace ui {

Button::Button() = default;
Button::~Button() = default;

bool Button::IsClickable() const { return m_interactable && !IsDestroying() && IsActiveAndEnabled(); }

bool Button::Click() {
    if (!IsClickable()) return false;
    m_listeners.Invoke();
    return true;
}

// Click is virtual, so a subclass's refinement applies to pointer clicks too.
void Button::OnPointerClick(const PointerEventData& /*data*/) { Click(); }

}  // namespace ui
