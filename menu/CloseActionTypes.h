#pragma once
#include <cstdint>

// What the window controller does with a window once it reports Closed.
enum class CloseActionTypes : int32_t {
    Destroy = 0,
    Hide = 1,
    Nothing = 2,
};
