#pragma once
// The in-match scoreboard; for now whether it was last asked to be open, and with what.
#include <cstdint>

#include "core/SingletonComponent.h"

class Scoreboard : public SingletonComponent<Scoreboard> {
public:
    void ChangeActivation(bool activation, bool fromButton, int32_t page);
    bool IsOpen() const { return m_open; }
    int32_t ChangeCount() const { return m_changes; }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    bool m_open = false;
    int32_t m_changes = 0;
};
