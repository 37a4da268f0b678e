#pragma once
// Shows a random background of the active scene's map, and the scene's name when it has a text.
#include <memory>

#include "menu/LoadingPanelSpriteList.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class CurrentSceneSpritePreviewPicker : public engine::Script {
public:
    std::shared_ptr<LoadingPanelSpriteList> _loadingPanelSpriteList;
    engine::Ref<ui::Text> _mapNameText;
    engine::Ref<ui::Image> _myImage;

protected:
    void OnEnable() override;
};
