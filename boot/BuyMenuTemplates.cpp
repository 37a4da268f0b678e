/*
 * Builds the buy menu out of prefab builders and a BuyMenu component. Compose registers the three
 * builders first, then gives the menu their names rather than finished objects, so tabs, panels
 * and rows can be created later from the registry. It uses the buy panel and buy button that the
 * screen already has, and connects the open and close clicks to the menu.
 */
#include "boot/BuyMenuTemplates.h"

#include "hud/RoomUI.h"
#include "match/BuyMenu.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace BuyMenuTemplates {

namespace {

template <class T>
T* Child(const char* name, engine::GameObject& parent) {
    return ui::Widgets::Create(name, &parent)->AddComponent<T>();
}

void BuildTypeButton(engine::GameObject& root) {
    auto* tab = root.AddComponent<WeaponTypeButton>();
    root.AddComponent<ui::Image>();
    tab->Button = root.AddComponent<ui::Button>();
    // This is the separate icon child; the image added to the root above is a different component
    // and is not stored.
    tab->Image = Child<ui::Image>("Icon", root);
}

void BuildWeaponPanel(engine::GameObject& root) {
    auto* panel = root.AddComponent<InGameWeaponPanel>();
    panel->Content = ui::Widgets::Create("Content", &root)->GetTransform();
}

void BuildWeaponButton(engine::GameObject& root) {
    auto* row = root.AddComponent<WeaponBuyButton>();
    root.AddComponent<ui::Image>();
    row->Button = root.AddComponent<ui::Button>();
    row->_nameText = Child<ui::Text>("Name", root);
    row->_skinText = Child<ui::Text>("Skin", root);
    row->_costText = Child<ui::Text>("Cost", root);
    engine::GameObject* free = ui::Widgets::Create("Free", &root);
    free->AddComponent<ui::Text>()->SetText("FREE");
    // Holds the object, not the text component, so the whole label can be switched on or off; its
    // wording is fixed here.
    row->_freeText = free;
    row->_image = Child<ui::Image>("Icon", root);
    row->_levelText = Child<ui::Text>("Level", root);
}

}  // namespace

void Register(engine::Prefabs& prefabs) {
    prefabs.Register(kTypeButton, &BuildTypeButton);
    prefabs.Register(kWeaponPanel, &BuildWeaponPanel);
    prefabs.Register(kWeaponButton, &BuildWeaponButton);
}

// Call once per room, after the screen's buy panel and buy button have been set: each call adds
// another BuyMenu and another click listener to the button.
BuyMenu* Compose(engine::GameObject& room, RoomUI& screen) {
    Register(room.GetWorld().GetPrefabs());
    auto* menu = room.AddComponent<BuyMenu>();
    menu->WeaponTypeButtonTemplate = kTypeButton;
    menu->WeaponListPanelTemplate = kWeaponPanel;
    menu->WeaponButtonTemplate = kWeaponButton;
    menu->WeaponTypeList = {{WeaponTypes::Rifle, "BuyMenu/Rifle"},
                            {WeaponTypes::Submachine, "BuyMenu/Submachine"},
                            {WeaponTypes::Shotgun, "BuyMenu/Shotgun"},
                            {WeaponTypes::Machinegun, "BuyMenu/Machinegun"},
                            {WeaponTypes::SniperRifle, "BuyMenu/SniperRifle"},
                            {WeaponTypes::Pistol, "BuyMenu/Pistol"}};
    engine::GameObject* panel = screen.buyPanel.Get();
    menu->buyMenuPanel = panel;
    menu->TypesPanel = ui::Widgets::Create("Types", panel);
    menu->WeaponsPanel = ui::Widgets::Create("Weapons", panel);
    engine::GameObject* exit = ui::Widgets::Create("Exit", panel);
    menu->menuExitButton = exit;
    const engine::Ref<BuyMenu> self(menu);
    exit->AddComponent<ui::Button>()->AddClickListener([self] {
        if (self) self->Close_BuyMenuButton();
    });
    // Needs a ui::Button already on the object, since it is fetched here and not added, unlike the
    // exit button above.
    screen.buyMenuButton->GetComponent<ui::Button>()->AddClickListener([self] {
        if (self) self->Click_OpenBuyMenu();
    });
    return menu;
}

}  // namespace BuyMenuTemplates
