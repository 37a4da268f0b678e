// What a match pays: the built-in table, its asset, the title data and the reading of a title-data text.
#include "match/MatchEndSettings.h"

#include "core/JsonHelper.h"
#include "platform/engine/Assets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace {

using engine::LogType;
using Json = nlohmann::json;
using Amounts = std::array<int32_t, 6>;  // soft currency win, lose, per kill; experience win, lose, per kill

// Flattens both parts into one array, soft currency first, so a single comparison covers all six
// amounts and a mix-up between parts or fields shows as a wrong position.
Amounts AmountsOf(const MatchEndSettings& settings) {
    const auto& r = settings.MatchEndRewards;
    return {r.SoftCurrency.Win, r.SoftCurrency.Lose, r.SoftCurrency.PerKill,
            r.Experience.Win,   r.Experience.Lose,   r.Experience.PerKill};
}

// In the order AmountsOf returns: 150, 50 and 20 soft currency, then 10, 5 and 2 experience.
constexpr Amounts kBuiltIn = {150, 50, 20, 10, 5, 2};

TEST(MatchEndSettingsAsset, TheBuiltInTableAndTheAssetAgree) {
    EXPECT_EQ(AmountsOf(MatchEndSettings()), kBuiltIn);
    MatchEndSettings asset;
    // A new object already holds the built-in amounts, so they are zeroed first. Otherwise an
    // asset that set nothing would still compare equal.
    asset.MatchEndRewards = {};
    JsonHelper::FromJson(engine::Assets().ReadJson("settings/MatchEndSettings.json"), asset);
    EXPECT_EQ(AmountsOf(asset), kBuiltIn);
}

TEST(MatchEndSettingsTitleData, TheFileGivesBothPartsWithTheirThreeAmounts) {
    const Json value = engine::Assets().ReadJson("backend/title_data.json").at("MatchEndRewards");
    // The sizes are checked on the raw JSON, because an extra or misspelt key there might not show
    // in the parsed amounts.
    EXPECT_EQ(value.size(), 2u);
    for (const char* part : {"SoftCurrency", "Experience"}) {
        EXPECT_EQ(value.at(part).size(), 3u) << part;
    }
    MatchEndSettings settings;
    settings.MatchEndRewards = {};
    ASSERT_TRUE(settings.ApplyTitleData(value.dump()));
    EXPECT_EQ(AmountsOf(settings), kBuiltIn);
}

WORLD_TEST(MatchEndSettingsTitleData, ATableWithBothPartsReplacesTheCurrentOne) {
    const struct {
        const char* text;
        Amounts expected;
    } cases[] = {
        {R"({"SoftCurrency": {"Win": 300, "Lose": 80, "PerKill": 25}, "Experience": {"Win": 20, "Lose": 8, "PerKill": 3}})",
         {300, 80, 25, 20, 8, 3}},
        {R"({"experience": {"win": 1, "lose": 2, "perkill": 3}, "softcurrency": {"WIN": 4, "LOSE": 5, "PERKILL": 6}})",
         {4, 5, 6, 1, 2, 3}},
        // An amount a part leaves out is none.
        {R"({"SoftCurrency": {"Win": 200}, "Experience": {}})", {200, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts from the built-in amounts, so the row giving only a win of 200 proves replacement
        // and not merging: the built-in 50 for losing becomes 0.
        MatchEndSettings settings;
        EXPECT_TRUE(settings.ApplyTitleData(c.text)) << c.text;
        EXPECT_EQ(AmountsOf(settings), c.expected) << c.text;
    }
    EXPECT_EQ(Logs().Count(LogType::Error), 0) << Logs().Dump();
}

// A part that is missing or null is reported by name, SoftCurrency first when both are absent.
// Text that does not parse, or holds the wrong types, gets the general null-data error. Either way
// nothing is applied, not even the part that could be read.
WORLD_TEST(MatchEndSettingsTitleData, ATableWithoutBothPartsIsLoggedAndKeepsTheCurrentOne) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"SoftCurrency": {"Win": 1, "Lose": 1, "PerKill": 1}})", "lack their Experience part"},
        {R"({"Experience": {"Win": 1, "Lose": 1, "PerKill": 1}})", "lack their SoftCurrency part"},
        {R"({"SoftCurrency": null, "Experience": {"Win": 1}})", "lack their SoftCurrency part"},
        {"{}", "lack their SoftCurrency part"},
        {"null", "Json converted data is null. Ignoring"},
        {"", "Json converted data is null. Ignoring"},
        {"{\"SoftCurrency\": ", "Json converted data is null. Ignoring"},
        {R"({"SoftCurrency": {"Win": "many"}, "Experience": {}})", "Json converted data is null. Ignoring"},
        {R"({"SoftCurrency": [1, 2, 3], "Experience": {}})", "Json converted data is null. Ignoring"},
        {"[]", "Json converted data is null. Ignoring"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so an error logged by an earlier row cannot satisfy this one.
        Logs().Clear();
        MatchEndSettings settings;
        // Seven appears in none of the texts nor in the built-in table, so it tells an untouched
        // table from one that was reset or partly filled.
        settings.MatchEndRewards = {{7, 7, 7}, {7, 7, 7}};
        EXPECT_FALSE(settings.ApplyTitleData(c.text)) << c.text;
        EXPECT_EQ(AmountsOf(settings), (Amounts{7, 7, 7, 7, 7, 7})) << c.text;
        EXPECT_TRUE(Logs().Contains(LogType::Error, c.error)) << c.text << "\n" << Logs().Dump();
    }
}

}  // namespace
