#pragma once
// The settings asset of what a match pays, replaced at launch from title data.
//
// Authored as assets/settings/MatchEndSettings.json: {"MatchEndRewards": <reward table>}.
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "menu/MatchEndRewardsData.h"

#include <string_view>

class MatchEndSettings : public Settings<MatchEndSettings> {
public:
    static constexpr const char* kTypeName = "MatchEndSettings";

    MatchEndRewardsData::MatchEndRewards MatchEndRewards{{150, 50, 20}, {10, 5, 2}};

    // Replaces MatchEndRewards with the table of a "MatchEndRewards" text that has both its
    // "SoftCurrency" and its "Experience" part. Any other text is logged as an error and leaves
    // the table as it was; false then.
    bool ApplyTitleData(std::string_view text);

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("MatchEndRewards", &MatchEndSettings::MatchEndRewards));
    }
};
