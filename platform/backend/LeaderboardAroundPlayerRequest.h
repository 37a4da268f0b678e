#pragma once
// The leaderboard rows around one player.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace platform::backend {

struct LeaderboardAroundPlayerRequest {
    std::string StatisticName;
    std::string PlayerId;  // empty: the caller
    int32_t MaxResultsCount = 10;  // 1 to 100

    nlohmann::json ToJson() const {
        return {{"StatisticName", StatisticName}, {"PlayerId", PlayerId}, {"MaxResultsCount", MaxResultsCount}};
    }
};

}  // namespace platform::backend
