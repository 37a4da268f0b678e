/*
 * Maps a button's configured action to calls on the WindowController, with the target template for
 * the actions that need one. RunAction reads both fields after the click listeners have run, so a
 * listener can still redirect the current click through ChangeButtonTarget.
 */
#include "menu/WindowButton.h"

#include "menu/WindowBase.h"
#include "menu/WindowController.h"
#include "services/SoundManager.h"

namespace UIWindowHandler {

void WindowButton::ChangeButtonTarget(WindowBase* newTarget, ButtonActions newAction) {
    _targetWindow = newTarget;
    _buttonAction = newAction;
}

void WindowButton::OnPointerClick(const ui::PointerEventData& /*data*/) {
    if (!IsClickable()) return;
    const engine::Ref<WindowButton> alive(this);
    Click();
    // A listener may have destroyed the button, and RunAction reads its fields.
    if (!alive) return;
    RunAction();
    SoundManager::Instance()->PlayClickSound();
}

void WindowButton::RunAction() {
    WindowController* controller = WindowController::Instance();
    WindowBase* target = _targetWindow.Get();
    switch (_buttonAction) {
        case ButtonActions::CloseOtherWindowsAndOpenWindow:
            controller->CloseWindowsExceptOne(target);
            controller->OpenWindow(target, false);
            break;
        case ButtonActions::OpenWindow: controller->OpenWindow(target, false); break;
        case ButtonActions::CloseWindowAndGoBack: controller->CloseWindowsAndGoBack(); break;
        case ButtonActions::CloseWindow: controller->CloseWindow(target, false); break;
        case ButtonActions::ClearHistoryAndOpenWindow:
            controller->CloseWindows(false, false);
            controller->OpenWindow(target, false);
            // Cleared last, because CloseWindows can fill the close history and OpenWindow can add
            // to the open one; both end up empty.
            controller->ClearHistory();
            break;
    }
}

}  // namespace UIWindowHandler
