#pragma once
// Destroys its object once `time` seconds of game time have gone by (strictly past the limit).
#include "platform/engine/Script.h"

class AutoDestroy : public engine::Script {
public:
    AutoDestroy();
    ~AutoDestroy() override;

    float time = 0.0f;  // set on the placed object

    void Update() override;
};
