/*
 * Builds tab buttons from a prefab and keeps one coloured as selected. CreateTabButton stores a
 * reference to each button and gives it a listener that goes through ClearAll and SetSelected
 * before the caller's action. No selected index is kept: the selection exists only as colour, so
 * code that needs to know the current tab must track it through the actions.
 */
#include "menu/TabViewController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

ui::Button* TabViewController::CreateTabButton(const std::string& buttonText, std::function<void()> action, bool isSelected) {
    engine::GameObject* made = GetGameObject()->GetWorld().Instantiate(_buttonTemplate, glm::vec3(0.0f),
                                                                       glm::quat(1.0f, 0.0f, 0.0f, 0.0f), GetTransform());
    ui::Button* button = made ? made->GetComponentInChildren<ui::Button>(true) : nullptr;
    // A prefab that couldn't be made and one without a button both end here, and the caller gets
    // null.
    if (!button) {
        engine::LogError("TabViewController: the tab template \"" + _buttonTemplate + "\" holds no button");
        return nullptr;
    }
    _buttons.emplace_back(button);
    if (auto* text = made->GetComponentInChildren<ui::Text>(true)) text->SetText(buttonText);
    // This only colours the new tab: the others aren't cleared and the action isn't run, so pass
    // true for just one tab of a strip.
    if (isSelected) {
        SetSelected(button);
    } else {
        SetUnselected(button);
    }
    // The listener holds references rather than raw pointers, so it can notice that the strip is
    // gone.
    const engine::Ref<TabViewController> self(this);
    const engine::Ref<ui::Button> tab(button);
    button->AddClickListener([self, tab, action = std::move(action)] {
        if (!self) return;
        // The order matters: ClearAll also resets the clicked tab, so it must come before
        // SetSelected. The action runs last and finds the colours already updated.
        self->ClearAll();
        self->SetSelected(tab.Get());
        if (action) action();
    });
    return button;
}

void TabViewController::Colour(ui::Button* button, const glm::vec4& color) {
    if (!button) return;
    // Either the label or the image is coloured, not both.
    if (_changeOnlyTextColor) {
        if (auto* text = button->GetGameObject()->GetComponentInChildren<ui::Text>(true)) text->SetColor(color);
    } else if (auto* image = button->GetGameObject()->GetComponent<ui::Image>()) {
        image->SetColor(color);
    }
}

void TabViewController::SetSelected(ui::Button* button) { Colour(button, _selectedColor); }
void TabViewController::SetUnselected(ui::Button* button) { Colour(button, _unSelectedColor); }

void TabViewController::ClearAll() {
    for (const auto& button : _buttons) SetUnselected(button.Get());
}

std::vector<ui::Button*> TabViewController::Buttons() const {
    std::vector<ui::Button*> out;
    for (const auto& button : _buttons) {
        // Destroyed tabs are left out, so a position here can differ from the order of creation.
        if (button) out.push_back(button.Get());
    }
    return out;
}
