#include "platform/ui/LookArea.h"

#include <cmath>

#include "platform/ui/PointerEventData.h"
#include "platform/ui/VirtualInput.h"

namespace ui {

void LookArea::OnBeginDrag(const PointerEventData& data) {
    if (m_pointer < 0) m_pointer = data.pointerId;
}

void LookArea::OnDrag(const PointerEventData& data) {
    if (data.pointerId != m_pointer) return;
    if (!std::isfinite(data.delta.x) || !std::isfinite(data.delta.y)) return;
    Write(m_delta + data.delta);
}

void LookArea::OnEndDrag(const PointerEventData& data) {
    if (data.pointerId == m_pointer) m_pointer = -1;
}

// The frame has read the movement; only a drag of the next frame moves the view again.
void LookArea::LateUpdate() {
    if (m_delta != glm::vec2(0.0f)) Write(glm::vec2(0.0f));
}

void LookArea::OnDisable() {
    m_pointer = -1;
    if (m_delta != glm::vec2(0.0f)) Write(glm::vec2(0.0f));
}

void LookArea::Write(glm::vec2 delta) {
    m_delta = delta;
    VirtualInput::SetRawAxis(horizontalAxis, delta.x);
    VirtualInput::SetRawAxis(verticalAxis, delta.y);
}

}  // namespace ui
