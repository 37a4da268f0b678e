#pragma once
// Hides its own object `lifetime` seconds (game time) after each time it is shown.
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class PoolObject : public engine::Script {
public:
    PoolObject();
    ~PoolObject() override;

    float lifetime = 4.0f;

    void Hide();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::RoutineHandle m_hide;
};
