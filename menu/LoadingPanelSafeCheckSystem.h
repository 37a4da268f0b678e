#pragma once
// A loading panel that hides itself once it has been shown for its safe-check time.
#include "platform/engine/Script.h"

class LoadingPanelSafeCheckSystem : public engine::Script {
public:
    float _safeCheckTime = 20.0f;
    float SafeCheckTimer() const { return _safeCheckTimer; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float _safeCheckTimer = 0.0f;
};
