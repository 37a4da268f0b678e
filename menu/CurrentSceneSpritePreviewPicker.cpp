/*
 * Each enable reads the active scene's name and uses it twice: as the key for a random sprite and
 * as the label's text.
 */
#include "menu/CurrentSceneSpritePreviewPicker.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

void CurrentSceneSpritePreviewPicker::OnEnable() {
    if (!_myImage) _myImage = GetGameObject()->GetComponent<ui::Image>();
    // An image set beforehand wins, then one on this object, then one below it.
    if (!_myImage) _myImage = GetGameObject()->GetComponentInChildren<ui::Image>(true);
    const std::string scene = GetGameObject()->GetWorld().Scenes().ActiveSceneName();
    if (ui::Image* image = _myImage.Get(); image && _loadingPanelSpriteList)
        image->SetSpriteName(_loadingPanelSpriteList->GetRandomSpriteImageOf(scene));
    if (ui::Text* text = _mapNameText.Get()) text->SetText(scene);
}
