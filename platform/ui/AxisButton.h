#pragma once
// A touch button that holds a virtual axis at a value while a finger is on it (a fire button
// holds "Fire1" at exactly 1), and puts it back to 0 when the finger lifts or the button goes.
#include <string>

#include "platform/engine/Script.h"

namespace ui {

class AxisButton : public engine::Script {
public:
    std::string axis = "Fire1";
    float pressedValue = 1.0f;

    bool Held() const { return m_pointer >= 0; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void OnDisable() override;

private:
    void Release();

    int32_t m_pointer = -1;
};

}  // namespace ui
