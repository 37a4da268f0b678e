#pragma once
// The menus' weapon preview camera as a template: a camera with the third-person weapon models
// under it. The weapons settings name it ("_viewCameraTemplate") and make it on first use. It
// holds no menu scenery yet: the weapon menus and their stage come with the menus.
namespace engine {
class Prefabs;
}

namespace WeaponViewCameraTemplate {

inline constexpr const char* kName = "menu/WeaponViewCamera";

void Register(engine::Prefabs& prefabs);

}  // namespace WeaponViewCameraTemplate
