/*
 * Reads and writes the selected object in world-local storage, so one world's selection doesn't
 * show in another.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/WorldLocal.h"

namespace ui {

namespace {

// Holding a Ref instead of a raw pointer is what lets the getter give none for a destroyed object.
struct Selection {
    engine::Ref<engine::GameObject> selected;
};

}  // namespace

engine::GameObject* EventSystem::CurrentSelectedGameObject() { return engine::WorldLocal<Selection>::Get().selected.Get(); }

void EventSystem::SetSelectedGameObject(engine::GameObject* object) { engine::WorldLocal<Selection>::Get().selected = object; }

}  // namespace ui
