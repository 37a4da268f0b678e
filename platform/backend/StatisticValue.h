#pragma once
// One player statistic.
#include <cstdint>
#include <string>

namespace platform::backend {

struct StatisticValue {
    std::string StatisticName;
    int32_t Value = 0;
};

}  // namespace platform::backend
