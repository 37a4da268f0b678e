#pragma once
#include <cstdint>

// What buying a weapon level asks of the player besides its price.
enum class Requirements : int32_t {
    PlayerLevel = 0,
};
