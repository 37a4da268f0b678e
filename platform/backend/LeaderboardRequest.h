#pragma once
// One page of a leaderboard.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace platform::backend {

struct LeaderboardRequest {
    std::string StatisticName;  // "Kill", "KillWeekly" or "KillMonthly"
    int32_t StartPosition = 0;
    int32_t MaxResultsCount = 10;  // 1 to 100

    nlohmann::json ToJson() const {
        return {{"StatisticName", StatisticName}, {"StartPosition", StartPosition}, {"MaxResultsCount", MaxResultsCount}};
    }
};

}  // namespace platform::backend
