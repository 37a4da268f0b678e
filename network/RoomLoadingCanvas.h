#pragma once
// The match loading screen, as far as the match entry uses it yet: the text it shows, kept per
// world so the screen (and a test) reads what was last set.
#include <string>

#include "platform/engine/WorldLocal.h"

class RoomLoadingCanvas {
public:
    RoomLoadingCanvas() = delete;

    static void UpdateText(const std::string& text);
    // The cover shown while the match is left for the main menu.
    static void OpenExitPanel() { engine::WorldLocal<State>::Get().exitPanel = true; }
    static bool ExitPanelShown() { return engine::WorldLocal<State>::Get().exitPanel; }
    static const std::string& Text() { return engine::WorldLocal<State>::Get().text; }

private:
    struct State {
        std::string text;
        bool exitPanel = false;
    };
};
