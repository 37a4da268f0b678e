#pragma once
// The bomb-mode plant and defuse buttons; for now the state their presses and releases leave.
#include "core/SingletonComponent.h"

class DefuseUI : public SingletonComponent<DefuseUI> {
public:
    // Pressed (true) or released (false). A release hides the progress bar and ends what the
    // press started.
    void Click_PlantButton(bool pointerDown);
    void Click_DefuseButton(bool pointerDown);

    bool IsPlanting() const { return m_planting; }
    bool PlantProgressVisible() const { return m_plantProgress; }
    bool IsDefusePressed() const { return m_defusePressed; }
    bool DefuseProgressVisible() const { return m_defuseProgress; }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    bool m_planting = false;
    bool m_plantProgress = false;
    bool m_defusePressed = false;
    bool m_defuseProgress = false;
};
