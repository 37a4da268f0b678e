/*
 * Moves a normalized scroll position by a decaying velocity until it reaches an end.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace ui {

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    if (std::isnan(value)) return;
    m_normalized = std::clamp(value, 0.0f, 1.0f);
}

void ScrollRect::SetVelocity(const glm::vec2& velocity) {
    m_velocity = glm::vec2(std::isfinite(velocity.x) ? velocity.x : 0.0f, std::isfinite(velocity.y) ? velocity.y : 0.0f);
}

glm::vec2 ScrollRect::Position() const {
    const glm::vec3 p = GetTransform()->Position();
    return glm::vec2(p.x, p.y);
}

void ScrollRect::Update() {
    if (m_velocity.x == 0.0f || ContentWidth <= 0.0f) return;
    const float dt = engine::Time::deltaTime();
    // Content moving right (positive velocity) shows more of its left end.
    const float next = m_normalized - m_velocity.x * dt / ContentWidth;
    m_normalized = std::clamp(next, 0.0f, 1.0f);
    // The clamp changed the value, so an end was passed: 0.95 at velocity -200, dt 0.1 and width
    // 100 gives 1.15, held at 1.
    if (next != m_normalized) {
        m_velocity.x = 0.0f;
        return;
    }
    // Raising the rate to dt makes the decay independent of frame rate: one second leaves 0.135 of
    // the velocity.
    m_velocity *= std::pow(kDecelerationRate, dt);
}

}  // namespace ui
