#pragma once
// Dissolves a grouping object when it starts: its children move to its parent (or the scene root),
// keeping their world positions, and the object itself is destroyed.
#include "platform/engine/Script.h"

class DetachChildrenAndDestroy : public engine::Script {
public:
    DetachChildrenAndDestroy();
    ~DetachChildrenAndDestroy() override;

    void Start() override;
};
