#pragma once
// A line through a few world points, drawn while the component is enabled (its visible flag).
// Headless: nothing is drawn; the points and the flag are kept for tests to read.
#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace media {

class LineRenderer : public engine::Component {
public:
    static constexpr int32_t kMaxPositions = 8;

    int32_t PositionCount() const { return m_count; }
    // Clamped to 0..kMaxPositions; new points start at the origin.
    void SetPositionCount(int32_t count);
    // An index outside the points is logged and ignored (reads give the origin).
    void SetPosition(int32_t index, const glm::vec3& position);
    glm::vec3 GetPosition(int32_t index) const;

    bool Visible() const { return Enabled(); }
    void SetVisible(bool visible) { SetEnabled(visible); }

private:
    std::array<glm::vec3, kMaxPositions> m_positions{};
    int32_t m_count = 2;
};

}  // namespace media
