#include "platform/ui/LookArea.h"

#include <cmath>

#include "platform/engine/Device.h"
#include "platform/engine/World.h"
#include "platform/ui/PointerEventData.h"

namespace ui {

glm::vec2 LookArea::TakeDelta() {
    const glm::vec2 delta = m_delta;
    m_delta = glm::vec2(0.0f);
    return delta;
}

void LookArea::OnBeginDrag(const PointerEventData& data) {
    if (m_pointer < 0) m_pointer = data.pointerId;
}

void LookArea::OnDrag(const PointerEventData& data) {
    if (data.pointerId != m_pointer) return;
    if (!std::isfinite(data.delta.x) || !std::isfinite(data.delta.y)) return;
    const engine::Device& device = engine::World::Get().GetDevice();
    if (device.screenWidth <= 0 || device.screenHeight <= 0) return;
    m_delta += glm::vec2(data.delta.x * kReferenceWidth / static_cast<float>(device.screenWidth),
                         data.delta.y * kReferenceHeight / static_cast<float>(device.screenHeight));
}

void LookArea::OnEndDrag(const PointerEventData& data) {
    if (data.pointerId == m_pointer) m_pointer = -1;
}

void LookArea::OnDisable() {
    m_pointer = -1;
    m_delta = glm::vec2(0.0f);
}

}  // namespace ui
