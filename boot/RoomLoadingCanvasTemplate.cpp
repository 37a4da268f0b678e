/*
 * Registers the loading screen's prefab under kName, with Build as its builder. Build puts the
 * canvas component on the root, then creates the child widgets and stores each in the component's
 * fields.
 */
#include "boot/RoomLoadingCanvasTemplate.h"

#include "network/RoomLoadingCanvas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace RoomLoadingCanvasTemplate {

namespace {

void Build(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Canvas>();
    auto* canvas = root.AddComponent<RoomLoadingCanvas>();
    canvas->_backgroundImage = ui::Widgets::Create("Background", &root)->AddComponent<ui::Image>();
    canvas->_minimapImage = ui::Widgets::Create("Minimap", &root)->AddComponent<ui::Image>();
    canvas->_mapNameText = ui::Widgets::Create("MapName", &root)->AddComponent<ui::Text>();
    auto* bar = ui::Widgets::Create("LoadingValue", &root)->AddComponent<ui::Image>();
    // The bar starts empty, so no progress shows before the first value is set.
    bar->SetFillAmount(0.0f);
    canvas->_loadingValue = bar;
    canvas->_loadingText = ui::Widgets::Create("LoadingText", &root)->AddComponent<ui::Text>();
    // Last, so it covers the rest.
    canvas->_fullHide = ui::Widgets::Create("FullHide", &root, false);
    // The cover's object is inactive, so this image hides nothing until the object is switched on.
    canvas->_fullHide->AddComponent<ui::Image>();
}

}  // namespace

// Only stores the builder under the name, so this must run before the prefab is first requested.
void Register(engine::Prefabs& prefabs) { prefabs.Register(kName, &Build); }

}  // namespace RoomLoadingCanvasTemplate
