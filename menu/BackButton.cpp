/*
 * Lets the back key click one menu button: enabling a button stores it as the world's target, and
 * in Update each button compares itself with that target, so one key press clicks at most one of
 * them.
 */
#include "menu/BackButton.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

namespace UIWindowHandler {

namespace {

struct BackButtonState {
    engine::Ref<BackButton> target;
};

}  // namespace

BackButton* BackButton::TargetButton() { return engine::WorldLocal<BackButtonState>::Get().target.Get(); }

void BackButton::Awake() {
    // A button assigned beforehand is kept.
    if (!_button) _button = GetGameObject()->GetComponent<ui::Button>();
}

void BackButton::OnEnable() { engine::WorldLocal<BackButtonState>::Get().target = this; }

void BackButton::Update() {
    if (TargetButton() != this || !GetGameObject()->GetWorld().BackKeyDown()) return;
    if (ui::Button* button = _button.Get()) button->Click();
}

}  // namespace UIWindowHandler
