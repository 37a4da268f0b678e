#pragma once
// The match screen's minimap under the canvas: the shown-or-hidden root, the zoom holder, the
// turning rectangle, the map image and its content rectangle, with the authored settings of
// assets/hud/MinimapSettings.json. An asset that does not read stops the scene build.
namespace engine {
class GameObject;
}
class MinimapManager;

namespace MinimapTemplates {

// The minimap's visible size and the map image's size inside it.
inline constexpr float kViewSize = 240.0f;
inline constexpr float kMapImageSize = 480.0f;

MinimapManager* ComposeMinimap(engine::GameObject& hud);

}  // namespace MinimapTemplates
