#pragma once
// A quad laid on a surface: its size, and the game time it was placed with how long it stays.
// Headless: nothing is drawn; placement and expiry are kept for tests to read.
#include <glm/vec2.hpp>

#include "platform/engine/Component.h"

namespace media {

class Decal : public engine::Component {
public:
    glm::vec2 Size() const { return m_size; }
    void SetSize(const glm::vec2& size) { m_size = size; }
    // Placed now for lifetime seconds (0 or less: until placed again).
    void Place(float lifetime);
    float PlacedAt() const { return m_placedAt; }
    float Lifetime() const { return m_lifetime; }
    // Placed and its lifetime not yet over at the current game time.
    bool IsLive() const;

private:
    glm::vec2 m_size{0.2f, 0.2f};
    float m_placedAt = -1.0f;
    float m_lifetime = 0.0f;
};

}  // namespace media
