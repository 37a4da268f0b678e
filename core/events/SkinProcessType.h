/*
 * Tells handlers of EventSkinProcess whether a skin is only previewed or applied.
 */
#pragma once
#include <cstdint>

enum class SkinProcessType : int32_t {
    Preview = 0,
    Apply = 1,
};
