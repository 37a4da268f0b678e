#pragma once
// A joystick that appears where the finger lands: the press sets its centre, dragging sets the
// direction (offset / radius, at most length 1), lifting the finger returns it to zero. It writes
// its two virtual axes as it changes.
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/Script.h"

namespace ui {

class FloatingJoystick : public engine::Script {
public:
    float radius = 100.0f;  // pixels for a full deflection
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    glm::vec2 Direction() const { return m_direction; }
    bool Held() const { return m_held; }
    glm::vec2 Centre() const { return m_centre; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void OnDisable() override;

private:
    void Write(glm::vec2 direction);

    glm::vec2 m_centre{0.0f};
    glm::vec2 m_direction{0.0f};
    bool m_held = false;
    int32_t m_pointer = -1;
};

}  // namespace ui
