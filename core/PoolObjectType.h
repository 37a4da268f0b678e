/*
 * Numbers the kinds of pooled object; ObjectPooler serves CONCRETE and returns nullptr for METAL.
 */
#pragma once
#include <cstdint>

enum class PoolObjectType : int32_t {
    CONCRETE = 0,
    METAL = 1,
};
