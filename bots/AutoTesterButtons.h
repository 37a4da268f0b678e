#pragma once
// How the unattended player presses the screens' buttons: as a player would, once the button is
// on screen and can be pressed.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class GameObject;
}
namespace ui {
class Button;
}

class AutoTesterButtons {
public:
    AutoTesterButtons() = delete;

    // The button on root itself (no name), or the first one named so among root's children at any
    // depth, shown or not; none (logged, naming both) when there is none.
    static engine::Ref<ui::Button> Find(engine::GameObject* root, const char* name);
    // Waits until the button can be pressed, then presses it; ends without a press once it is gone.
    static engine::Routine Press(engine::Ref<ui::Button> button);
};
