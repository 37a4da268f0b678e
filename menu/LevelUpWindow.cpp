/*
 * Writes the locally held level into its text on each enabling, then moves itself behind its
 * siblings in order every frame until it starts closing.
 */
#include "menu/LevelUpWindow.h"

#include <string>

#include "backend/BackendLocalLayer.h"
#include "menu/WindowController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace UIWindowHandler::Torvex2::MainMenu {

void LevelUpWindow::_CloseWindow() { WindowController::Instance()->CloseWindow<LevelUpWindow>(0.0f); }

void LevelUpWindow::OnEnable() {
    if (ui::Text* text = _newLevelText.Get()) {
        text->SetText(std::to_string(PlayerService::Local::BackendLocalLayer::Instance()->Level));
    }
}

void LevelUpWindow::Update() {
    const WindowStates state = WindowState();
    if (state == WindowStates::Closing || state == WindowStates::Closed) return;
    // Repeated each frame, because another object placed last in the meantime would otherwise be
    // drawn above this window.
    GetGameObject()->GetTransform()->SetAsLastSibling();
}

}  // namespace UIWindowHandler::Torvex2::MainMenu
