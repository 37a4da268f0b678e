/*
 * Collects the selectables below its object when it wakes and lets one at a time show the selected
 * colour. Each gets a pointer to this selector through Initialize and reports its clicks to
 * SetSelected.
 */
#include "menu/UISelector.h"

#include "menu/ISelectable.h"
#include "platform/engine/GameObject.h"

void UISelector::Awake() {
    for (ISelectable* selectable : GetGameObject()->GetComponentsInChildren<ISelectable>(true)) {
        if (auto* component = dynamic_cast<engine::Component*>(selectable)) selectables.emplace_back(component);
    }
    // Runs after the list is complete, so a member that selects itself while initializing would
    // already clear all the others.
    for (ISelectable* selectable : Selectables()) selectable->Initialize(this);
}

std::vector<ISelectable*> UISelector::Selectables() const {
    std::vector<ISelectable*> out;
    for (const auto& member : selectables) {
        if (auto* selectable = dynamic_cast<ISelectable*>(member.Get())) out.push_back(selectable);
    }
    return out;
}

void UISelector::SetSelected(ISelectable* selectable) {
    // The chosen member is cleared too, so Select must come afterwards; passing null leaves
    // nothing selected.
    for (ISelectable* member : Selectables()) member->Clear();
    if (selectable) selectable->Select(selectedColor);
}
