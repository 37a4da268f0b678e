#pragma once
// Identifiers of 16 capital hex characters (64 random bits), as a hosted backend hands out.
#include <cstdint>
#include <random>
#include <string>

namespace platform::backend {

inline std::string RandomHexId(std::mt19937_64& random) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    uint64_t bits = random();
    std::string id(16, '0');
    for (int i = 15; i >= 0; --i, bits >>= 4) id[static_cast<size_t>(i)] = kDigits[bits & 0xF];
    return id;
}

}  // namespace platform::backend
