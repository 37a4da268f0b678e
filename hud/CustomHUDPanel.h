#pragma once
// The layout editor's button bar: Default, Save and Undo over the editor's HUD, and whether the
// player moved anything since the last look.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class HUDManager;

class CustomHUDPanel : public engine::Script {
public:
    engine::Ref<::HUDManager> _hudManager;

    // Shows the default layout and puts it in force; tells the player when that changed it.
    void Click_DefaultButton();
    // Writes the custom layout from the editor, shows it and puts it in force.
    void Click_SaveButton();
    // Shows the layout in force again, dropping unsaved moves.
    void Click_UndoButton();
    // Whether an element was dragged since the last call; clears every element's flag.
    bool IsChangeMade();

protected:
    void Start() override;
};
