/*
 * Creates game objects that carry a RectTransform from the start, and finds them by path below a
 * root.
 */
#include "platform/ui/Widgets.h"

#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"

#include <utility>

namespace ui {

engine::GameObject* Widgets::Create(std::string name, engine::GameObject* parent, bool active) {
    engine::GameObject* object =
        engine::World::Get().CreateGameObject(std::move(name), parent ? parent->GetTransform() : nullptr, active);
    object->AddComponent<RectTransform>();
    return object;
}

engine::GameObject* Widgets::Find(const engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    engine::Transform* found = root->GetTransform()->Find(path);
    // A null transform means the path led nowhere, so it must be tested before asking for its
    // object.
    return found ? found->GetGameObject() : nullptr;
}

}  // namespace ui
