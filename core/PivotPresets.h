/*
 * Names nine pivot positions, numbered row by row from the top left.
 */
#pragma once
#include <cstdint>

enum class PivotPresets : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};
