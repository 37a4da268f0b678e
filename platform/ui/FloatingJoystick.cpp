#include "platform/ui/FloatingJoystick.h"

#include <cmath>

#include <glm/glm.hpp>

#include "platform/ui/PointerEventData.h"
#include "platform/ui/VirtualInput.h"

namespace ui {

void FloatingJoystick::OnPointerDown(const PointerEventData& data) {
    if (m_held) return;  // a second finger doesn't take it over
    m_held = true;
    m_pointer = data.pointerId;
    m_centre = data.position;
    Write(glm::vec2(0.0f));
}

void FloatingJoystick::OnDrag(const PointerEventData& data) {
    if (!m_held || data.pointerId != m_pointer || !(radius > 0.0f)) return;
    glm::vec2 offset = (data.position - m_centre) / radius;
    const float length = glm::length(offset);
    if (!std::isfinite(length)) return;
    if (length > 1.0f) offset /= length;
    Write(offset);
}

void FloatingJoystick::OnPointerUp(const PointerEventData& data) {
    if (!m_held || data.pointerId != m_pointer) return;
    m_held = false;
    m_pointer = -1;
    Write(glm::vec2(0.0f));
}

void FloatingJoystick::OnDisable() {
    m_held = false;
    m_pointer = -1;
    Write(glm::vec2(0.0f));
}

void FloatingJoystick::Write(glm::vec2 direction) {
    m_direction = direction;
    VirtualInput::SetAxis(horizontalAxis, direction.x);
    VirtualInput::SetAxis(verticalAxis, direction.y);
}

}  // namespace ui
