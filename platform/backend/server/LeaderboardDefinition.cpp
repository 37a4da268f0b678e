/*
 * Holds the fixed boards and turns a time into a period number, so that a stored period equal to
 * the current one shows that a periodic value still counts.
 */
#include "platform/backend/server/LeaderboardDefinition.h"

namespace platform::backend {

const LeaderboardDefinition LeaderboardDefinition::kAll[3] = {
    {"Kill", "Kill", Reset::Never},
    {"KillWeekly", "Kill", Reset::Weekly},
    {"KillMonthly", "Kill", Reset::Monthly},
};

int64_t LeaderboardDefinition::PeriodAt(std::chrono::system_clock::time_point t) const {
    using namespace std::chrono;
    const sys_days day = floor<days>(t);
    switch (Period) {
        case Reset::Never: return 0;
        case Reset::Weekly: {
            // 1970-01-01 was a Thursday: shifting by 3 days puts every week's start on a Monday.
            const int64_t d = day.time_since_epoch().count() + 3;
            // Rounds down on both sides of zero: day 3 gives 6 / 7 = 0, day 4, a Monday, gives 7 /
            // 7 = 1, and day -4 gives (-1 - 6) / 7 = -1.
            return d >= 0 ? d / 7 : (d - 6) / 7;
        }
        case Reset::Monthly: {
            const year_month_day ymd(day);
            // December is year * 12 + 11 and the next January (year + 1) * 12, so the numbers run
            // on without a gap.
            return static_cast<int64_t>(static_cast<int32_t>(ymd.year())) * 12 + static_cast<unsigned>(ymd.month()) - 1;
        }
    }
    return 0;
}

const LeaderboardDefinition* LeaderboardDefinition::Find(std::string_view name) {
    for (const auto& board : kAll) {
        if (name == board.Name) return &board;
    }
    return nullptr;
}

bool LeaderboardDefinition::IsDerived(std::string_view statistic) {
    const LeaderboardDefinition* board = Find(statistic);
    return board && board->Period != Reset::Never;
}

}  // namespace platform::backend
