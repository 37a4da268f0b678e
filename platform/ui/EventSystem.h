#pragma once
// The UI's selected object (the one keyboard and controller input would go to), per world.
namespace engine {
class GameObject;
}

namespace ui {

class EventSystem {
public:
    EventSystem() = delete;

    // None once the object is gone.
    static engine::GameObject* CurrentSelectedGameObject();
    static void SetSelectedGameObject(engine::GameObject* object);
};

}  // namespace ui
