#pragma once
#include <cstdint>

// What a window button asks of the window controller with its target window.
enum class ButtonActions : int32_t {
    CloseOtherWindowsAndOpenWindow = 0,
    OpenWindow = 1,
    CloseWindowAndGoBack = 2,
    CloseWindow = 3,
    ClearHistoryAndOpenWindow = 4,
};
