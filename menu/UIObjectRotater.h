#pragma once
// Dragging on it turns its target about the world's up axis, against the pointer's sideways movement.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}

class UIObjectRotater : public engine::Script {
public:
    engine::Ref<engine::Transform> TargetTransform;

    void OnDrag(const ui::PointerEventData& data) override;
};
