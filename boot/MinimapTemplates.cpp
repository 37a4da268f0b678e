/*
 * Builds the minimap's nested rectangles under the HUD and hands the manager the ones it works on.
 * The nesting carries the effect: scaling the holder or turning the rotation rectangle takes the
 * map image and its content along. The settings are read first, and the manager gets its pointers
 * as each level is made.
 */
#include "boot/MinimapTemplates.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "hud/MinimapManager.h"
#include "hud/MinimapSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace MinimapTemplates {

MinimapManager* ComposeMinimap(engine::GameObject& hud) {
    std::shared_ptr<const MinimapSettings> settings;
    try {
        // Read before any object is created, so a failed load throws with no half-built minimap
        // left under the HUD.
        settings = std::make_shared<const MinimapSettings>(MinimapSettings::Load());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Match scene: ") + e.what());
    }
    engine::GameObject* root = ui::Widgets::Create("Minimap", &hud);
    auto* manager = root->AddComponent<MinimapManager>();
    manager->MinimapSettings = settings;
    // Hidden until the match screen switches it on.
    engine::GameObject* shown = ui::Widgets::Create("MiniMap", root, false);
    manager->_miniMapParent = shown;
    engine::GameObject* holder = ui::Widgets::Create("Holder", shown);
    holder->GetComponent<ui::RectTransform>()->SetSizeDelta({kViewSize, kViewSize});
    manager->_miniMapSizeParent = holder->GetTransform();
    engine::GameObject* rotation = ui::Widgets::Create("Rotation", holder);
    rotation->GetComponent<ui::RectTransform>()->SetSizeDelta({kViewSize, kViewSize});
    // The map is 480 against the holder's 240 each way, so at equal scale the holder covers a
    // quarter of its area.
    engine::GameObject* map = ui::Widgets::Create("MapImage", rotation);
    map->GetComponent<ui::RectTransform>()->SetSizeDelta({kMapImageSize, kMapImageSize});
    manager->MapImageContainer = map->AddComponent<ui::Image>();
    engine::GameObject* content = ui::Widgets::Create("Content", map);
    content->GetComponent<ui::RectTransform>()->SetSizeDelta({kMapImageSize, kMapImageSize});
    manager->ContentRectTransform = content->GetComponent<ui::RectTransform>();
    return manager;
}

}  // namespace MinimapTemplates
