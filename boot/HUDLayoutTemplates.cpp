/*
 * Turns one authored layout into two sets of controls through shared helpers. For a match,
 * ComposeMatch looks up controls that already exist and moves them; for the editor,
 * BuildEditorWindow creates an image for each element and sets it up for dragging. Place applies
 * the rectangle and id in both cases, and List enters the component in the HUDManager.
 * RegisterEditor only stores the editor's builder, together with its own copy of the layout.
 */
#include "boot/HUDLayoutTemplates.h"

#include <stdexcept>
#include <string>

#include "hud/CustomHUDPanel.h"
#include "hud/HUDComponent.h"
#include "hud/HUDLayout.h"
#include "hud/HUDManager.h"
#include "menu/CustomHudWindow.h"
#include "menu/WindowAnimationStateMachineBehavior.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace HUDLayoutTemplates {

namespace {

// The control must already have a RectTransform. Each call adds a new HUDComponent, so a control
// should be placed only once.
HUDComponent* Place(engine::GameObject& control, const HUDLayoutElement& element) {
    auto* rect = control.GetComponent<ui::RectTransform>();
    rect->SetAnchorMin(element.AnchorMin);
    rect->SetAnchorMax(element.AnchorMax);
    rect->SetAnchoredPosition(element.AnchoredPosition);
    rect->SetSizeDelta(element.SizeDelta);
    auto* component = control.AddComponent<HUDComponent>();
    component->_uniqueId = element.UniqueId;
    return component;
}

void List(HUDManager& manager, HUDComponent* component) {
    manager.AllComponents.emplace_back(component);
    manager.SettingsComponents.emplace_back(component);
}

// The handler is a template argument, so it is fixed at compile time for each button and the
// listener has to keep only the panel reference.
template <void (CustomHUDPanel::*Click)()>
void Button(const char* name, engine::GameObject& bar, CustomHUDPanel& panel) {
    const engine::Ref<CustomHUDPanel> target(&panel);
    ui::Widgets::Create(name, &bar)->AddComponent<ui::Button>()->AddClickListener([target] {
        if (CustomHUDPanel* p = target.Get()) (p->*Click)();
    });
}

void BuildEditorWindow(engine::GameObject& root, const HUDLayout& layout) {
    // Fill fetches the root's RectTransform and does not add one, so this has to come first.
    root.AddComponent<ui::RectTransform>();
    Fill(root);
    root.AddComponent<UIWindowHandler::Torvex2::MainMenu::CustomHudWindow>();
    engine::GameObject* hud = ui::Widgets::Create("HUD", &root);
    Fill(*hud);
    engine::GameObject* controls = ui::Widgets::Create("Controls", hud);
    Fill(*controls);
    auto* manager = hud->AddComponent<HUDManager>();
    for (const HUDLayoutElement& element : layout.Elements) {
        engine::GameObject* copy = ui::Widgets::Create(element.Name, controls);
        copy->AddComponent<ui::Image>();
        HUDComponent* component = Place(*copy, element);
        // Called after Place, when the rectangle and id are set. ComposeMatch makes no such call
        // for the match controls.
        component->InitDragHandler();
        List(*manager, component);
    }
    engine::GameObject* bar = ui::Widgets::Create("Panel", &root);
    auto* panel = bar->AddComponent<CustomHUDPanel>();
    panel->_hudManager = manager;
    Button<&CustomHUDPanel::Click_DefaultButton>("DefaultButton", *bar, *panel);
    Button<&CustomHUDPanel::Click_SaveButton>("SaveButton", *bar, *panel);
    Button<&CustomHUDPanel::Click_UndoButton>("UndoButton", *bar, *panel);
    UIWindowHandler::WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

}  // namespace

// With anchors at 0 and 1 the rectangle spans the parent, and a zero size delta adds nothing to
// it: in a parent of 800 by 600 the widget is 800 by 600.
void Fill(engine::GameObject& widget) {
    auto* rect = widget.GetComponent<ui::RectTransform>();
    rect->SetAnchorMin(glm::vec2(0.0f));
    rect->SetAnchorMax(glm::vec2(1.0f));
    rect->SetAnchoredPosition(glm::vec2(0.0f));
    rect->SetSizeDelta(glm::vec2(0.0f));
}

HUDManager& ComposeMatch(engine::GameObject& room, engine::GameObject& hud, const HUDLayout& layout) {
    // The layout is measured in the screen, so the HUD and its controls fill it.
    Fill(hud);
    engine::GameObject* controls = ui::Widgets::Find(&hud, "Controls");
    if (!controls) throw std::runtime_error("Match scene: the HUD has no \"Controls\" for its layout");
    Fill(*controls);
    auto* manager = room.AddComponent<HUDManager>();
    for (size_t i = 0; i < layout.Elements.size(); ++i) {
        const HUDLayoutElement& element = layout.Elements[i];
        engine::GameObject* control = ui::Widgets::Find(controls, element.Name);
        // Fails at the first missing control, with earlier ones already moved and listed. If the
        // third element has no control, the message says Elements[2], because the index counts
        // from zero.
        if (!control) {
            throw std::runtime_error(std::string("Match scene: Asset ") + HUDLayout::kAsset + ": Elements[" + std::to_string(i) +
                                     "].Name: no control \"" + element.Name + "\" on the match screen");
        }
        List(*manager, Place(*control, element));
    }
    return *manager;
}

void RegisterEditor(engine::Prefabs& prefabs) {
    const HUDLayout layout = HUDLayout::Load();
    // The builder captures the layout by value because the local one ends with this function.
    // Loading happens once, so windows built later do not read the asset again.
    prefabs.Register(kCustomHudWindow, [layout](engine::GameObject& root) { BuildEditorWindow(root, layout); });
}

}  // namespace HUDLayoutTemplates
