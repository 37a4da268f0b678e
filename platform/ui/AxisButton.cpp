#include "platform/ui/AxisButton.h"

#include "platform/ui/PointerEventData.h"
#include "platform/ui/VirtualInput.h"

namespace ui {

void AxisButton::OnPointerDown(const PointerEventData& data) {
    if (Held()) return;  // a second finger changes nothing
    m_pointer = data.pointerId;
    VirtualInput::SetAxis(axis, pressedValue);
}

void AxisButton::OnPointerUp(const PointerEventData& data) {
    if (data.pointerId == m_pointer) Release();
}

// A hidden button lets go: the axis must not stay held behind it.
void AxisButton::OnDisable() {
    if (Held()) Release();
}

void AxisButton::Release() {
    m_pointer = -1;
    VirtualInput::SetAxis(axis, 0.0f);
}

}  // namespace ui
