/*
 * Turns a target by the pointer's sideways movement, one degree for each unit of delta.x.
 */
#include "menu/UIObjectRotater.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Transform.h"
#include "platform/ui/PointerEventData.h"

void UIObjectRotater::OnDrag(const ui::PointerEventData& data) {
    engine::Transform* target = TargetTransform.Get();
    if (!target || !std::isfinite(data.delta.x)) return;
    // The minus sets the direction: a delta of 10 turns by -10 degrees.
    const glm::quat turn = glm::angleAxis(glm::radians(-data.delta.x), glm::vec3(0.0f, 1.0f, 0.0f));
    // Multiplying from the left turns about the fixed y axis, however the target is tilted.
    target->SetRotation(turn * target->Rotation());
}
