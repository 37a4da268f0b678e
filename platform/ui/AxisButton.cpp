/*
 * Mirrors the button's press state onto a virtual axis, after telling the hold listener.
 */
#include "platform/ui/AxisButton.h"

#include "platform/ui/VirtualInput.h"

namespace ui {

void AxisButton::OnHold(bool pressed) {
    HoldButton::OnHold(pressed);
    VirtualInput::SetAxis(axis, pressed ? pressedValue : 0.0f);
}

}  // namespace ui
