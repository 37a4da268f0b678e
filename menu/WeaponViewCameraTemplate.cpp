#include "menu/WeaponViewCameraTemplate.h"

#include "combat/WeaponViewCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"

namespace WeaponViewCameraTemplate {

void Register(engine::Prefabs& prefabs) {
    prefabs.Register(kName, [](engine::GameObject& root) {
        root.SetName("WeaponViewCamera");
        // The camera and its model holder are made when it wakes.
        root.AddComponent<WeaponViewCamera>();
    });
}

}  // namespace WeaponViewCameraTemplate
