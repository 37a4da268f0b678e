#pragma once
// A touch button that holds a virtual axis at a value while a finger is on it (a fire button
// holds "Fire1" at exactly 1), and puts it back to 0 when the finger lifts or the button goes.
#include <string>

#include "platform/ui/HoldButton.h"

namespace ui {

class AxisButton : public HoldButton {
public:
    std::string axis = "Fire1";
    float pressedValue = 1.0f;

protected:
    void OnHold(bool pressed) override;
};

}  // namespace ui
