#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
    std::string dataDir = "torvex-data";
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    double fps = 60.0;
    bool fast = false;
    uint32_t seed = 0;
    std::string logLevel = "info";
};

}  // namespace app
