#pragma once
// The mode window: one button per game mode it offers, made by the catalogue each time the window
// is enabled (the first one is selected at once), a room-list button and the play button, which
// starts matchmaking with the selected mode.
#include "menu/WindowBase.h"
#include "platform/engine/Object.h"

namespace engine {
class Transform;
}

namespace UIWindowHandler {
class WindowButton;
}

namespace UIWindowHandler::Torvex2::MainMenu {

class ModeWindow : public WindowBase {
public:
    engine::Ref<engine::Transform> _gameModeButtonParent;
    engine::Ref<WindowButton> _roomListButton;

    void _PlayButtonClick();

protected:
    void OnEnable() override;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
