#pragma once
// The hand targets placed on a third-person weapon model.
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

struct ThirdPersonIKHolder {
    engine::Ref<engine::Transform> RightHandTarget;
    engine::Ref<engine::Transform> LeftHandTarget;
};
