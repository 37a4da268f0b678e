#include "boot/MainMenuScene.h"

#include "boot/RoomLoadingCanvasTemplate.h"

#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponViewTemplates.h"
#include "combat/WeaponsSettings.h"
#include "menu/InfoBoxPopup.h"
#include "menu/MainMenuHelper.h"
#include "network/MatchMakingManager.h"
#include "network/NetworkLobbyHandler.h"
#include "network/NetworkSceneHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace {

// The character standing in the menu, holding what the profile window shows.
void BuildMenuSoldier(engine::GameObject* root) {
    engine::GameObject* soldier = engine::GameObject::Create("MenuSoldier", root->GetTransform(), false);
    soldier->AddComponent<media::Animator>();
    soldier->AddComponent<SoldierAnimator>();
    engine::GameObject* weapons = engine::GameObject::Create("ThirdPersonWeapons", soldier->GetTransform());
    auto* views = weapons->AddComponent<TPWeaponViewManager>();
    views->_weaponsParent = weapons->GetTransform();
    views->_meleeParent = weapons->GetTransform();
    soldier->SetActive(true);
}

// The one message box of the menu, hidden until shown; its close button hides it.
void BuildInfoBox(engine::GameObject* root) {
    engine::GameObject* object = ui::Widgets::Create("InfoBoxPopup", root, false);
    object->AddComponent<ui::Canvas>();
    auto* box = object->AddComponent<InfoBoxPopup>();
    engine::GameObject* panel = ui::Widgets::Create("Box", object);
    box->_parentGO = panel;
    box->_titleText = ui::Widgets::Create("Title", panel)->AddComponent<ui::Text>();
    box->_descriptionText = ui::Widgets::Create("Description", panel)->AddComponent<ui::Text>();
    const engine::Ref<InfoBoxPopup> target(box);
    ui::Widgets::Create("Close", panel)->AddComponent<ui::Button>()->AddClickListener([target] {
        if (target) target->Hide();
    });
    object->SetActive(true);
}

}  // namespace

MainMenuSceneObjects MainMenuScene::Build() {
    MainMenuSceneObjects built;
    // The remote configuration is applied by the loading scene's managers before this scene loads;
    // the window controller makes the canvas and its windows when the scene has loaded.
    built.Root = engine::GameObject::Create(kName);
    // The menu soldier holds the roster's third-person models, as the match's avatars do.
    if (Settings<WeaponsSettings>::IsLoaded()) WeaponViewTemplates::Register(Settings<WeaponsSettings>::Instance(), engine::World::Get());
    BuildMenuSoldier(built.Root);
    BuildInfoBox(built.Root);
    engine::GameObject::Create("MainMenuHelper", built.Root->GetTransform())->AddComponent<MainMenuHelper>();
    engine::GameObject::Create("MatchMakingManager", built.Root->GetTransform())->AddComponent<MatchMakingManager>();
    // From the joined room to the map: persistent until the match scene has loaded.
    engine::GameObject* sceneHandler = engine::GameObject::Create("NetworkSceneHandler", nullptr, false);
    sceneHandler->AddComponent<TXNetworking::MainMenu::NetworkSceneHandler>()->_roomLoadingCanvas = RoomLoadingCanvasTemplate::kName;
    sceneHandler->SetActive(true);
    engine::GameObject::Create("NetworkLobbyHandler", built.Root->GetTransform())->AddComponent<NetworkLobbyHandler>();
    return built;
}
