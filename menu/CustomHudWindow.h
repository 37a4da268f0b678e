#pragma once
// The window that hosts the HUD layout editor; everything it shows is the editor's own.
#include "menu/WindowBase.h"

namespace UIWindowHandler::Torvex2::MainMenu {

class CustomHudWindow : public WindowBase {};

}  // namespace UIWindowHandler::Torvex2::MainMenu
