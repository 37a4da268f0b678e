#pragma once
// The rectangle of a widget, relative to its parent's rectangle: anchors (fractions of the parent),
// pivot (fraction of its own size), the pivot's offset from the anchors and the size beyond the
// anchors' span. Layout and drawing come later; for now the data is kept as set.
#include "platform/engine/Component.h"

#include <glm/vec2.hpp>

namespace ui {

class RectTransform final : public engine::Component {
public:
    RectTransform();
    ~RectTransform() override;

    const glm::vec2& AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(const glm::vec2& value) { m_anchorMin = value; }
    const glm::vec2& AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(const glm::vec2& value) { m_anchorMax = value; }
    const glm::vec2& Pivot() const { return m_pivot; }
    void SetPivot(const glm::vec2& value) { m_pivot = value; }
    const glm::vec2& AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(const glm::vec2& value) { m_anchoredPosition = value; }
    const glm::vec2& SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const glm::vec2& value) { m_sizeDelta = value; }

    // Lays the rectangle and its children out at once (headless: the rebuilds are counted).
    void ForceRebuildLayoutImmediate() { ++m_layoutRebuilds; }
    int LayoutRebuildCount() const { return m_layoutRebuilds; }

private:
    glm::vec2 m_anchorMin{0.5f, 0.5f};
    glm::vec2 m_anchorMax{0.5f, 0.5f};
    glm::vec2 m_pivot{0.5f, 0.5f};
    glm::vec2 m_anchoredPosition{0.0f, 0.0f};
    glm::vec2 m_sizeDelta{100.0f, 100.0f};
    int m_layoutRebuilds = 0;
};

}  // namespace ui
