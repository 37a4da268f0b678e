#pragma once
#include <cstdint>

// Direction of a weapon-switch swipe through the carried slots.
enum class WeaponSwitch : int32_t {
    Next = 0,
    Previous = 1,
};
