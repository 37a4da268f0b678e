#pragma once
// One pointer (touch) event as scripts receive it: screen position in pixels, the movement since
// the last event of that pointer, and which pointer it is.
#include <cstdint>

#include <glm/vec2.hpp>

namespace engine {
class GameObject;
}

namespace ui {

struct PointerEventData {
    int32_t pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    // Whether the pointer is being dragged (set from the first drag event until it goes up).
    bool dragging = false;
    // The object the press landed on (the innermost one under it); none when unknown.
    const engine::GameObject* pointerPress = nullptr;
};

}  // namespace ui
