#pragma once
#include <cstdint>
#include <optional>
#include <string>

#ifndef TORVEX_ASSETS_DIR
#define TORVEX_ASSETS_DIR "assets"
#endif

namespace app {

struct AppOptions {
    std::string dataDir = "torvex-data";
    std::string assetsDir = TORVEX_ASSETS_DIR;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    double fps = 60.0;
    bool fast = false;
    uint32_t seed = 0;
    std::string logLevel = "info";
};

// What a run accepts; --help states the same bounds.
inline constexpr double kMinFps = 1.0;
inline constexpr double kMaxFps = 1000.0;
inline constexpr double kMaxSeconds = 1.0e6;
inline constexpr double kDefaultSeconds = 10.0;

// The first option out of bounds, as a message naming it and its value; none when all are usable.
std::optional<std::string> FindBadOption(const AppOptions& options);

}  // namespace app
