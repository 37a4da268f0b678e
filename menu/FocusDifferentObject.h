#pragma once
// A click on it hands the UI's selection to another object.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}

class FocusDifferentObject : public engine::Script {
public:
    engine::Ref<engine::GameObject> Target;

    void OnPointerClick(const ui::PointerEventData& data) override;
};
