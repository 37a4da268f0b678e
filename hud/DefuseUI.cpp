#include "hud/DefuseUI.h"

// Whether a press may start planting or defusing is the bomb mode's rule; until it is built a
// press only shows its progress.
void DefuseUI::Click_PlantButton(bool pointerDown) {
    m_plantProgress = pointerDown;
    m_planting = pointerDown;
}

void DefuseUI::Click_DefuseButton(bool pointerDown) {
    m_defuseProgress = pointerDown;
    m_defusePressed = pointerDown;
}
