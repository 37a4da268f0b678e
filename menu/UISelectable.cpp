/*
 * Links one image and its button to a selector. A click goes through Notify to the selector, which
 * clears its members and then calls Select on this one, so the item doesn't colour itself.
 */
#include "menu/UISelectable.h"

#include "menu/UISelector.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

void UISelectable::Initialize(UISelector* selector) {
    _mySelector = selector;
    if (auto* button = GetGameObject()->GetComponent<ui::Button>()) {
        const engine::Ref<UISelectable> self(this);
        button->AddClickListener([self] {
            if (self) self->Notify();
        });
    }
    // The colour to restore is read just once, here, so Initialize must run before the first
    // Select; otherwise Clear would bring back the highlight.
    if (const auto* image = GetGameObject()->GetComponent<ui::Image>()) _myDefaultColor = image->Color();
}

void UISelectable::Clear() {
    if (auto* image = GetGameObject()->GetComponent<ui::Image>()) image->SetColor(_myDefaultColor);
}

void UISelectable::Select(const glm::vec4& clr) {
    if (auto* image = GetGameObject()->GetComponent<ui::Image>()) image->SetColor(clr);
}

void UISelectable::Notify() {
    if (UISelector* selector = _mySelector.Get()) selector->SetSelected(this);
}
