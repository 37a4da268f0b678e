#pragma once
// The part of the screen that turns the view: a drag's movement, scaled from the device's screen
// to a 1920 x 1080 reference, adds up until the game takes it once a frame.
#include <glm/vec2.hpp>

#include "platform/engine/Script.h"

namespace ui {

class LookArea : public engine::Script {
public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    // The movement since the last call, in reference pixels; then zero.
    glm::vec2 TakeDelta();
    bool Dragging() const { return m_pointer >= 0; }

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

protected:
    void OnDisable() override;

private:
    glm::vec2 m_delta{0.0f};
    int32_t m_pointer = -1;
};

}  // namespace ui
