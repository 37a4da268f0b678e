#pragma once
#include "platform/engine/GameObject.h"

class SceneObjectExtensions {
public:
    SceneObjectExtensions() = delete;

    // Whether the object and all its parents are active.
    static bool GetActive(const engine::GameObject& object) { return object.ActiveInHierarchy(); }
};
