#pragma once
// The match loading screen's prefab: cover, progress bar, status text, preview, minimap and map
// name. The menu's scene handler makes one when a map is about to open.
namespace engine {
class Prefabs;
}

namespace RoomLoadingCanvasTemplate {

inline constexpr const char* kName = "network/RoomLoadingCanvas";

void Register(engine::Prefabs& prefabs);

}  // namespace RoomLoadingCanvasTemplate
