#pragma once
// The headless game: one world, its scene list, and the frame loop in real or simulated time.
#include "app/AppOptions.h"

namespace app {

class GameApp {
public:
    explicit GameApp(AppOptions options) : m_options(std::move(options)) {}
    // Runs until the time or frame budget is spent or the game quits; returns the exit code.
    int Run();

private:
    AppOptions m_options;
};

}  // namespace app
