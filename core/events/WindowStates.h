/*
 * Numbers the stages of a window from opening to closed.
 */
#pragma once
#include <cstdint>

enum class WindowStates : int32_t {
    Openning = 0,
    Opened = 1,
    Closing = 2,
    Closed = 3,
};
