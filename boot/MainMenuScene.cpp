#include "boot/MainMenuScene.h"

#include "platform/engine/GameObject.h"

MainMenuSceneObjects MainMenuScene::Build() {
    MainMenuSceneObjects built;
    // The remote configuration is applied by the loading scene's managers before this scene loads.
    built.Root = engine::GameObject::Create(kName);
    return built;
}
