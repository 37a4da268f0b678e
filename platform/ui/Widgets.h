#pragma once
// Building and finding widgets.
//
//   auto* button = ui::FindWidget<ui::Button>(overlay, "Panel/TryAgain");
#include "platform/engine/GameObject.h"

#include <string>
#include <string_view>

namespace ui {

class Widgets {
public:
    Widgets() = delete;

    // A new game object with a RectTransform, a child of `parent` (a root object when null), in
    // the calling thread's world.
    static engine::GameObject* Create(std::string name, engine::GameObject* parent = nullptr, bool active = true);
    // The object at `path` below `root`: child names separated by '/', inactive objects included;
    // the empty path is `root` itself. nullptr when there is no such object (or no root).
    static engine::GameObject* Find(const engine::GameObject* root, std::string_view path);
};

// The T on the object at `path` below `root` (see Widgets::Find), or nullptr.
template <class T>
T* FindWidget(const engine::GameObject* root, std::string_view path) {
    engine::GameObject* object = Widgets::Find(root, path);
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace ui
