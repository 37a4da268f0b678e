#pragma once
#include <cstdint>

// How a reload moves rounds from the spare rounds into the clip.
enum class ReloadTypes : int32_t {
    Full = 0,  // fill the clip
    One = 1,   // one shell
};
