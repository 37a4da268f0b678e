#include "platform/ui/HoldButton.h"

#include "platform/ui/PointerEventData.h"

namespace ui {

void HoldButton::OnPointerDown(const PointerEventData& data) {
    // A second finger changes nothing; a hidden button takes no press.
    if (Held() || IsDestroying() || !IsActiveAndEnabled()) return;
    m_pointer = data.pointerId;
    OnHold(true);
}

void HoldButton::OnPointerUp(const PointerEventData& data) {
    if (Held() && data.pointerId == m_pointer) Release();
}

void HoldButton::OnDisable() {
    if (Held()) Release();
}

void HoldButton::Release() {
    m_pointer = -1;
    OnHold(false);
}

void HoldButton::OnHold(bool pressed) {
    if (m_listener) m_listener(pressed);
}

}  // namespace ui
