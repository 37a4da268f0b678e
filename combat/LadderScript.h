#pragma once
// Marks a ladder's trigger volume (tagged "Ladder"); its up direction is the climbing direction
// and its forward points into the ladder.
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class LadderScript : public engine::Script {
public:
    engine::Transform* thisT = nullptr;  // own transform, owned by the same object

protected:
    void Awake() override { thisT = GetTransform(); }
};
