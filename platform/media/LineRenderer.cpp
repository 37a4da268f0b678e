/*
 * Stores line points in a fixed array, of which only the first m_count are readable or writable.
 */
#include "platform/media/LineRenderer.h"

#include <algorithm>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace media {

void LineRenderer::SetPositionCount(int32_t count) {
    const int32_t clamped = std::clamp(count, 0, kMaxPositions);
    // Clears slots that come back into use: shrinking from 5 to 2 and growing to 4 zeroes points 2
    // and 3, which would otherwise show their old positions, and keeps 0 and 1.
    for (int32_t i = m_count; i < clamped; ++i) m_positions[static_cast<size_t>(i)] = glm::vec3(0.0f);
    m_count = clamped;
}

void LineRenderer::SetPosition(int32_t index, const glm::vec3& position) {
    if (index < 0 || index >= m_count) {
        engine::LogError("Line renderer on '" + GetGameObject()->Name() + "': no point " + std::to_string(index) +
                         " of " + std::to_string(m_count));
        return;
    }
    m_positions[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int32_t index) const {
    if (index < 0 || index >= m_count) return glm::vec3(0.0f);
    return m_positions[static_cast<size_t>(index)];
}

}  // namespace media
