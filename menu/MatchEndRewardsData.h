#pragma once
// What a match pays: soft currency and experience for a win, for taking part and per kill. The
// match-end settings asset holds one table with built-in defaults; the backend title data
// "MatchEndRewards" replaces it.
#include "core/JsonHelper.h"

#include <cstdint>

class MatchEndRewardsData {
public:
    MatchEndRewardsData() = delete;

    class SoftCurrency {
    public:
        SoftCurrency() = default;
        SoftCurrency(int32_t win, int32_t lose, int32_t perKill) : Win(win), Lose(lose), PerKill(perKill) {}

        int32_t Win = 0;      // bonus for a win
        int32_t Lose = 0;     // paid for taking part, won or lost
        int32_t PerKill = 0;

        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("Win", &SoftCurrency::Win),
                                      JsonHelper::Field("Lose", &SoftCurrency::Lose),
                                      JsonHelper::Field("PerKill", &SoftCurrency::PerKill));
        }
    };

    class Experience {
    public:
        Experience() = default;
        Experience(int32_t win, int32_t lose, int32_t perKill) : Win(win), Lose(lose), PerKill(perKill) {}

        int32_t Win = 0;
        int32_t Lose = 0;
        int32_t PerKill = 0;

        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("Win", &Experience::Win),
                                      JsonHelper::Field("Lose", &Experience::Lose),
                                      JsonHelper::Field("PerKill", &Experience::PerKill));
        }
    };

    class MatchEndRewards {
    public:
        MatchEndRewards() = default;
        MatchEndRewards(MatchEndRewardsData::SoftCurrency softCurrency, MatchEndRewardsData::Experience experience)
            : SoftCurrency(softCurrency), Experience(experience) {}

        MatchEndRewardsData::SoftCurrency SoftCurrency;
        MatchEndRewardsData::Experience Experience;

        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("SoftCurrency", &MatchEndRewards::SoftCurrency),
                                      JsonHelper::Field("Experience", &MatchEndRewards::Experience));
        }
    };
};
