#pragma once
// What the match screen's touch controls write, for tests that hold them: the move stick's axes,
// the look pad's movement this frame (screen pixels) and the fire button. The match screen reads
// them into the shared input every frame.
#include <glm/vec2.hpp>

#include "platform/ui/VirtualInput.h"

namespace torvex::test {

inline void HoldStick(glm::vec2 direction) {
    ui::VirtualInput::SetAxis("Horizontal", direction.x);
    ui::VirtualInput::SetAxis("Vertical", direction.y);
}

inline void MoveLookPad(glm::vec2 pixels) {
    ui::VirtualInput::SetRawAxis("Mouse X", pixels.x);
    ui::VirtualInput::SetRawAxis("Mouse Y", pixels.y);
}

inline void HoldFireButton(bool held) { ui::VirtualInput::SetAxis("Fire1", held ? 1.0f : 0.0f); }

}  // namespace torvex::test
