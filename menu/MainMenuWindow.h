#pragma once
// The main menu's main window, opened whenever the main-menu scene is entered; its opening
// empties the window histories. Its buttons and panels come with the main menu's shell.
#include "menu/WindowBase.h"

namespace UIWindowHandler::Torvex2::MainMenu {

class MainMenuWindow : public WindowBase {
protected:
    // A level gained since the menu was last shown opens the level-up window, once.
    void OnEnable() override;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
