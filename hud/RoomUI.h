#pragma once
// The match screen; for now the control visibility and the aim button.
#include <cstdint>
#include <map>
#include <optional>

#include "platform/engine/Script.h"

class RoomUI : public engine::Script {
public:
    static constexpr int32_t kPlantButton = 7;
    static constexpr int32_t kDefuseButton = 8;
    static constexpr int32_t kMinimap = 13;

    // Shows or hides one control by number; ignored in the tutorial mode unless tutorialOverride.
    void ActivateButtons(int32_t buttonNo, bool activate, bool tutorialOverride);
    // Toggles the local aiming flag, announces it and clears the scope-auto-closed flag.
    void Aim();

    // Whether the control is shown; none when it was never set.
    std::optional<bool> IsButtonActive(int32_t buttonNo) const;

private:
    std::map<int32_t, bool> m_buttons;
};
