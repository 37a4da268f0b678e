#pragma once
// One leaderboard page: the statistic it belongs to and the backend's rows, stored unchanged, so
// a screen can drop pages of a statistic it no longer shows.
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/LeaderboardEntry.h"

class PlayerLeaderboardEntryDataContainer {
public:
    PlayerLeaderboardEntryDataContainer(std::string leaderboard, std::vector<platform::backend::LeaderboardEntry> entries)
        : Leaderboard(std::move(leaderboard)), PlayerLeaderboardEntries(std::move(entries)) {}

    std::string Leaderboard;
    std::vector<platform::backend::LeaderboardEntry> PlayerLeaderboardEntries;
};
