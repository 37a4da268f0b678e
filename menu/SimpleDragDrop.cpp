/*
 * Moves a transform to the pointer's x and y on each drag event, keeping its z so its depth
 * doesn't change.
 */
#include "menu/SimpleDragDrop.h"

#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/ui/PointerEventData.h"

void SimpleDragDrop::Awake() {
    if (!_transformToMove) _transformToMove = GetTransform();
}

void SimpleDragDrop::OnDrag(const ui::PointerEventData& data) {
    engine::Transform* target = _transformToMove.Get();
    // One NaN or infinite coordinate drops the event.
    if (!target || !std::isfinite(data.position.x) || !std::isfinite(data.position.y)) return;
    target->SetPosition(glm::vec3(data.position.x, data.position.y, target->Position().z));
}
