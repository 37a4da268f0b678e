/*
 * Turns the weapon roster into dropped-weapon prefabs and builds the panel for picking them up.
 * Compose registers one prefab per weapon that can drop and lists the weapon with its prefab name
 * in the manager, so the list and the registry stay in step. BuildDropped runs when such a prefab
 * is built. ComposePanel is independent of both.
 */
#include "boot/PickupTemplates.h"

#include <memory>
#include <string>

#include "combat/WeaponData.h"
#include "combat/WeaponsSettings.h"
#include "hud/PickupPanel.h"
#include "hud/RoomUI.h"
#include "match/DroppedWeapon.h"
#include "match/PickupDropManager.h"
#include "match/WeaponObtainer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/World.h"
#include "platform/media/Renderer.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace PickupTemplates {

namespace {

constexpr float kTriggerRadius = 1.0f;
constexpr float kDestroyTime = 5.0f;

// The tag comes from WeaponObtainer's own constant, so the two cannot drift apart.
void BuildDropped(engine::GameObject& root, const std::string& material) {
    root.SetTag(WeaponObtainer::kObtainableTag);
    auto* trigger = root.AddComponent<physics::SphereCollider>();
    trigger->SetRadius(kTriggerRadius);
    trigger->SetIsTrigger(true);
    auto* dropped = root.AddComponent<DroppedWeapon>();
    auto* model = engine::GameObject::Create("Model", root.GetTransform())->AddComponent<media::Renderer>();
    model->SetSharedMaterial(material);
    dropped->_renderers.emplace_back(model);
}

}  // namespace

PickupDropManager* Compose(engine::GameObject& match) {
    auto* manager = match.AddComponent<PickupDropManager>();
    manager->_droppedWeaponDestroyTime = kDestroyTime;
    // Without a loaded roster the manager comes back with its destroy time but no weapons, so the
    // settings have to be loaded before this call.
    if (!Settings<WeaponsSettings>::IsLoaded()) return manager;
    engine::Prefabs& prefabs = match.GetWorld().GetPrefabs();
    for (const auto& weapon : Settings<WeaponsSettings>::Instance().AllWeaponData) {
        // Knives are never dropped.
        if (!weapon || weapon->SlotType() == SlotTypes::Melee) continue;
        // The ID keys the prefab and the name picks the material: ID 7 gives
        // "match/DroppedWeapon/7".
        const std::string name = "match/DroppedWeapon/" + std::to_string(weapon->ID());
        const std::string material = "DroppedWeapon/" + weapon->Name();
        // The material is captured by value because the stored builder outlives this pass of the
        // loop.
        prefabs.Register(name, [material](engine::GameObject& root) { BuildDropped(root, material); });
        manager->_obtainableWeapons.push_back({weapon, name});
    }
    return manager;
}

void ComposePanel(engine::GameObject& hud, RoomUI& screen) {
    engine::GameObject* parent = ui::Widgets::Create("PickupPanel", &hud, false);
    // The component sits on the HUD, not on the hidden parent, so hiding the parent does not
    // switch the component off.
    auto* panel = hud.AddComponent<PickupPanel>();
    panel->_parent = parent;
    panel->_weaponNameText = ui::Widgets::Create("WeaponName", parent)->AddComponent<ui::Text>();
    panel->_ownerName = ui::Widgets::Create("OwnerName", parent)->AddComponent<ui::Text>();
    panel->_levelText = ui::Widgets::Create("Level", parent)->AddComponent<ui::Text>();
    panel->_weaponPickupButton = ui::Widgets::Create("PickupButton", parent)->AddComponent<ui::Button>();
    screen._pickupPanel = panel;
}

}  // namespace PickupTemplates
