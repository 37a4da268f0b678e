#pragma once
// The database keeps times as whole milliseconds since 1970-01-01 UTC.
#include <chrono>
#include <cstdint>

namespace platform::backend {

inline int64_t ToUnixMs(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

inline std::chrono::system_clock::time_point FromUnixMs(int64_t ms) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(ms)));
}

}  // namespace platform::backend
