#pragma once
// While dragged, a transform follows the pointer's screen position.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}

class SimpleDragDrop : public engine::Script {
public:
    engine::Ref<engine::Transform> _transformToMove;  // own transform when left empty

    void OnDrag(const ui::PointerEventData& data) override;

protected:
    void Awake() override;
};
