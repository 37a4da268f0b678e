#pragma once
// The in-match buy menu: its tab, row panel and row prefabs, and the menu on the room object.
namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine
class BuyMenu;
class RoomUI;

namespace BuyMenuTemplates {

inline constexpr const char* kTypeButton = "match/BuyMenuTypeButton";
inline constexpr const char* kWeaponPanel = "match/BuyMenuWeaponPanel";
inline constexpr const char* kWeaponButton = "match/BuyMenuWeaponButton";

void Register(engine::Prefabs& prefabs);
// The menu on the room object, in the screen's (hidden) buy panel and opened by its buy button;
// built when the mode knows what it sells.
BuyMenu* Compose(engine::GameObject& room, RoomUI& screen);

}  // namespace BuyMenuTemplates
