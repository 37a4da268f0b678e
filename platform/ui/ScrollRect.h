#pragma once
// A horizontal scroll view: a content strip of a given width moved under the view by a normalized
// position (0 shows its left end, 1 its right end) and a velocity that decays with inertia. Item
// positions are told in the view's space: the view's own position plus the content's offset plus
// the item's place on the content. Layout rebuilds are counted (headless, nothing is laid out).
#include <glm/vec2.hpp>

#include "platform/engine/Script.h"

namespace ui {

class ScrollRect : public engine::Script {
public:
    static constexpr float kDecelerationRate = 0.135f;

    // How far the content can scroll; 0 or less: it cannot.
    float ContentWidth = 0.0f;

    float HorizontalNormalizedPosition() const { return m_normalized; }
    // Kept within 0..1; not-a-number is ignored.
    void SetHorizontalNormalizedPosition(float value);
    const glm::vec2& Velocity() const { return m_velocity; }
    // Non-finite components count as 0.
    void SetVelocity(const glm::vec2& velocity);
    void StopMovement() { m_velocity = glm::vec2(0.0f); }

    // The view's own position (its transform's x and y).
    glm::vec2 Position() const;
    glm::vec2 ContentOffset() const { return glm::vec2(-m_normalized * (ContentWidth > 0.0f ? ContentWidth : 0.0f), 0.0f); }
    glm::vec2 ItemPosition(const glm::vec2& onContent) const { return Position() + ContentOffset() + onContent; }

    void RebuildLayoutImmediate() { ++m_rebuilds; }
    int RebuildCount() const { return m_rebuilds; }

protected:
    void Update() override;

private:
    float m_normalized = 0.0f;
    glm::vec2 m_velocity{0.0f};
    int m_rebuilds = 0;
};

}  // namespace ui
