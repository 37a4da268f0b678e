#pragma once
// One row of a leaderboard.
#include <cstdint>
#include <string>

namespace platform::backend {

struct LeaderboardEntry {
    int32_t Position = 0;  // counted from 0
    std::string PlayerId;
    std::string DisplayName;  // empty while the player has none
    int32_t StatValue = 0;
};

}  // namespace platform::backend
