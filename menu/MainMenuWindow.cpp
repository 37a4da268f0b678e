/*
 * Turns the local layer's level-increase flag into one level-up window and then clears it, so
 * later enablings open none until the flag is set again.
 */
#include "menu/MainMenuWindow.h"

#include "backend/BackendLocalLayer.h"
#include "menu/LevelUpWindow.h"
#include "menu/WindowController.h"

namespace UIWindowHandler::Torvex2::MainMenu {

void MainMenuWindow::OnEnable() {
    auto* local = PlayerService::Local::BackendLocalLayer::Instance();
    if (local->IsLevelIncreased) {
        WindowController::Instance()->GetWindow<LevelUpWindow>(false, true);
        local->IsLevelIncreased = false;
    }
}

}  // namespace UIWindowHandler::Torvex2::MainMenu
