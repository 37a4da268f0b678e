#pragma once
// The HUD layout's parts of the scenes: the match screen's movable controls laid out as authored
// (assets/hud/HUDLayout.json), each marked with its id, with the screen's HUD manager; and the
// layout editor's window, a copy of those controls the player drags, with its button bar.
namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine

class HUDLayout;
class HUDManager;

namespace HUDLayoutTemplates {

inline constexpr const char* kCustomHudWindow = "menu/CustomHudWindow";

// The rectangle fills its parent (the screen at the top).
void Fill(engine::GameObject& widget);

// Under the screen's "HUD", each listed control of "Controls" takes its authored rectangle and
// id; the HUD manager on `room` lists them all. Throws std::runtime_error naming the element
// whose control the screen lacks.
HUDManager& ComposeMatch(engine::GameObject& room, engine::GameObject& hud, const HUDLayout& layout);

// The editor window's template, from the authored layout (read here; a bad asset throws).
void RegisterEditor(engine::Prefabs& prefabs);

}  // namespace HUDLayoutTemplates
