#pragma once
#include <cstdint>
#include <string>

// What the skins screen offers when a skin is not owned.
enum class LockedClickAction : int32_t {
    Default = 0,
    Promotions = 2,
    HalloweenSpecial = 3,
};

std::string ToString(LockedClickAction value);
