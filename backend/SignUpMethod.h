/*
 * Tells two sign-up routes apart by explicit int32 values, which reordering the names would not
 * change.
 */
#pragma once
#include <cstdint>

enum class SignUpMethod : int32_t {
    Backend = 0,
    Social = 1,
};
