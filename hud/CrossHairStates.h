#pragma once
#include <cstdint>

// Sets the crosshair's base size.
enum class CrossHairStates : int32_t {
    Standing = 0,
    Crouch = 1,
    InAir = 2,
    Climbing = 3,
};

// Colours the crosshair.
enum class CrossHairImageStates : int32_t {
    Normal = 0,
    Friend = 1,
    Enemy = 2,
};
