/*
 * Finds a screen's button and presses it from a routine. Buttons are passed as engine::Ref, since
 * a screen may go away during the wait.
 */
#include "bots/AutoTesterButtons.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"

engine::Ref<ui::Button> AutoTesterButtons::Find(engine::GameObject* root, const char* name) {
    if (root) {
        if (!name) return engine::Ref<ui::Button>(root->GetComponent<ui::Button>());
        for (ui::Button* button : root->GetComponentsInChildren<ui::Button>(true)) {
            if (button->GetGameObject()->Name() == name) return engine::Ref<ui::Button>(button);
        }
    }
    engine::LogError(std::string("AutoTesterThinker: no button ") + (name ? name : "") + " on " +
                     (root ? root->Name() : std::string("a screen that is gone")));
    return {};
}

engine::Routine AutoTesterButtons::Press(engine::Ref<ui::Button> button) {
    // A button that is gone also ends the wait; otherwise the routine would never finish. That is
    // why the press tests it again.
    engine::WaitUntil shown([button] { return !button || button->IsClickable(); });
    co_await shown;
    if (button) button->Click();
}
