#pragma once
// Tells the player about a new level when the main menu opens: shows the local level and stays
// drawn above every other window until it closes.
#include "menu/WindowBase.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace UIWindowHandler::Torvex2::MainMenu {

class LevelUpWindow : public WindowBase {
public:
    engine::Ref<ui::Text> _newLevelText;

    // The close button's action: closes this window through the window controller at once.
    void _CloseWindow();

protected:
    void OnEnable() override;
    void Update() override;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
