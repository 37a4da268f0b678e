#pragma once
// A button that, on a click, runs its listeners, then asks the window controller for its action
// with its target window template, then plays the click sound.
#include "menu/ButtonActions.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"

class WindowBase;

namespace UIWindowHandler {

class WindowButton : public ui::Button {
public:
    ButtonActions _buttonAction = ButtonActions::OpenWindow;
    engine::Ref<WindowBase> _targetWindow;  // a template

    ButtonActions GetButtonActions() const { return _buttonAction; }
    WindowBase* TargetWindow() const { return _targetWindow.Get(); }
    void ChangeButtonTarget(WindowBase* newTarget, ButtonActions newAction);

    void OnPointerClick(const ui::PointerEventData& data) override;

private:
    void RunAction();
};

}  // namespace UIWindowHandler
