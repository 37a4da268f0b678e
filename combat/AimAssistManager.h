#pragma once
// The match-wide registry of targetable characters, in registration order.
#include <vector>

#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"

class AimAssistTarget;

class AimAssistManager : public SingletonComponent<AimAssistManager> {
public:
    // Entries read as null once their target is gone.
    std::vector<engine::Ref<AimAssistTarget>> AimAssistTargets;

    void Add(AimAssistTarget* target);
    void Remove(AimAssistTarget* target);

protected:
    void Awake() override { InitSingleton(this, false); }
};
