#pragma once
// The part of the screen that turns the view: a drag's movement in screen pixels, as this frame
// saw it, on the look axes ("Mouse X", "Mouse Y"). The axes add up the frame's drags and are back
// to zero after the frame's LateUpdate. Whoever reads them scales them to its reference screen.
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/Script.h"

namespace ui {

class LookArea : public engine::Script {
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";

    // The movement written this frame, in screen pixels.
    glm::vec2 FrameDelta() const { return m_delta; }
    bool Dragging() const { return m_pointer >= 0; }

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Write(glm::vec2 delta);

    glm::vec2 m_delta{0.0f};
    int32_t m_pointer = -1;
};

}  // namespace ui
