#pragma once
// The backend's leaderboards. Each ranks the players that have its source statistic; a board with
// a reset period keeps its own statistic, which counts the source's increases since the period began
// (weeks start on Monday 00:00 UTC, months on the 1st 00:00 UTC) and reads as 0 in a later period.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform::backend {

struct LeaderboardDefinition {
    enum class Reset : int32_t { Never = 0, Weekly = 1, Monthly = 2 };

    const char* Name;    // the board, and the statistic it ranks by
    const char* Source;  // the statistic whose increases a periodic board counts
    Reset Period;

    // The period a time falls in; 0 for Never. Stored beside a periodic statistic's value.
    int64_t PeriodAt(std::chrono::system_clock::time_point t) const;

    // "Kill", "KillWeekly", "KillMonthly"; nullptr for any other name.
    static const LeaderboardDefinition* Find(std::string_view name);
    // The periodic boards fed by a statistic ("Kill" feeds "KillWeekly" and "KillMonthly").
    template <class F>
    static void ForEachFedBy(std::string_view source, F&& f);
    // True for the statistic of a periodic board, which only the source's increases change.
    static bool IsDerived(std::string_view statistic);

    static const LeaderboardDefinition kAll[3];
};

template <class F>
void LeaderboardDefinition::ForEachFedBy(std::string_view source, F&& f) {
    for (const auto& board : kAll) {
        if (board.Period != Reset::Never && source == board.Source) f(board);
    }
}

}  // namespace platform::backend
