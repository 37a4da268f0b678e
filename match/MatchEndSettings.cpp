/*
 * Parses the reward text into a form with optional parts and replaces the live table only once
 * both parts are present, so a partial text never mixes new rewards with old ones.
 */
#include "match/MatchEndSettings.h"

#include "platform/engine/Log.h"

#include <optional>
#include <string>

namespace {

// The title data's form, in which either part may be missing.
struct TitleRewards {
    static constexpr const char* kTypeName = "MatchEndRewards";
    std::optional<MatchEndRewardsData::SoftCurrency> SoftCurrency;
    std::optional<MatchEndRewardsData::Experience> Experience;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("SoftCurrency", &TitleRewards::SoftCurrency),
                                  JsonHelper::Field("Experience", &TitleRewards::Experience));
    }
};

}  // namespace

bool MatchEndSettings::ApplyTitleData(std::string_view text) {
    const std::optional<TitleRewards> read = JsonHelper::Deserialize<TitleRewards>(text);
    if (!read) {
        engine::LogError("Json converted data is null. Ignoring");
        return false;
    }
    // An absent part stays an empty optional, which tells it apart from one given with zeros. When
    // both are absent, the message names SoftCurrency.
    if (!read->SoftCurrency || !read->Experience) {
        engine::LogError(std::string("Match end rewards lack their ") + (read->SoftCurrency ? "Experience" : "SoftCurrency") +
                         " part. Ignoring");
        return false;
    }
    MatchEndRewards = {*read->SoftCurrency, *read->Experience};
    return true;
}
