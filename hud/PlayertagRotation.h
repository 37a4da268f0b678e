#pragma once
// The name tag over another player: turns each frame to face the local player's camera, which it
// takes as its target once the local avatar and its camera exist.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}

class PlayertagRotation : public engine::Script {
public:
    // May be set in the template.
    engine::Ref<engine::Transform> target;

protected:
    void Update() override;
};
