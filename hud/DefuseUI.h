#pragma once
// The bomb-mode plant and defuse buttons; for now whether they show and the state their presses
// and releases leave.
#include "core/SingletonComponent.h"

class DefuseUI : public SingletonComponent<DefuseUI> {
public:
    // Pressed (true) or released (false). A release hides the progress bar and ends what the
    // press started.
    void Click_PlantButton(bool pointerDown);
    void Click_DefuseButton(bool pointerDown);

    // The plant and defuse buttons and the progress bar of a press, shown or hidden.
    void ChangePlantButtonActivation(bool activation) { m_plantButton = activation; }
    void ChangeDefuseButtonActivation(bool activation) { m_defuseButton = activation; }
    void LoadingUI_ChangeActivation(bool activation) { m_loadingUI = activation; }
    bool PlantButtonShown() const { return m_plantButton; }
    bool DefuseButtonShown() const { return m_defuseButton; }
    bool LoadingUIShown() const { return m_loadingUI; }

    bool IsPlanting() const { return m_planting; }
    bool PlantProgressVisible() const { return m_plantProgress; }
    bool IsDefusePressed() const { return m_defusePressed; }
    bool DefuseProgressVisible() const { return m_defuseProgress; }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    bool m_plantButton = false;
    bool m_defuseButton = false;
    bool m_loadingUI = false;
    bool m_planting = false;
    bool m_plantProgress = false;
    bool m_defusePressed = false;
    bool m_defuseProgress = false;
};
