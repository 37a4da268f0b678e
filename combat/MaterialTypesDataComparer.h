#pragma once
// Equality and hash of MaterialTypes by their integer, for tables keyed by material.
#include <cstddef>
#include <cstdint>

#include "combat/MaterialTypes.h"

struct MaterialTypesDataComparer {
    bool operator()(MaterialTypes x, MaterialTypes y) const { return x == y; }
    std::size_t operator()(MaterialTypes value) const {
        return static_cast<std::size_t>(static_cast<uint32_t>(value));
    }
    bool Equals(MaterialTypes x, MaterialTypes y) const { return x == y; }
    int32_t GetHashCode(MaterialTypes value) const { return static_cast<int32_t>(value); }
};
