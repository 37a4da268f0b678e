// The Elo tuning record: its asset, the title data and the reading of a title-data text.
#include "match/EloSettings.h"

#include "core/JsonHelper.h"
#include "platform/engine/Assets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace {

using engine::LogType;
using Json = nlohmann::json;

struct Row {
    int32_t roundCount;
    float multiplier;
    float with2400;
};

// The size assertion guards the indexing below. It returns from this helper only, so the calling
// test carries on after a failure.
void ExpectRows(const EloSettingsForJson& data, const std::vector<Row>& rows) {
    ASSERT_EQ(data.RoundAndEloMultipliers().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RoundAndEloMultiplier& row = data.RoundAndEloMultipliers()[i];
        EXPECT_EQ(row.RoundCount(), rows[i].roundCount) << i;
        EXPECT_EQ(row.Multiplier(), rows[i].multiplier) << i;
        EXPECT_EQ(row.MultiplierWith2400Elo(), rows[i].with2400) << i;
    }
}

const std::vector<Row> kAuthoredRows = {{0, 40, 20}, {10, 30, 15}, {50, 20, 10}};

// Shared by the asset test and the title-data test, so both sources must hold the same numbers. A
// tuning change has to be made in the two files and here.
void ExpectAuthored(const EloSettingsForJson& data) {
    EXPECT_EQ(data.StarterElo(), 1000);
    EXPECT_EQ(data.DraftPercentageForKDA(), 10.0f);
    EXPECT_EQ(data.MaxELO(), 2800);
    EXPECT_EQ(data.MinELO(), 100);
    EXPECT_EQ(data.EloRangeIncreaseValue(), 30);
    EXPECT_EQ(data.EloRangeIncreaseDelay(), 1.25f);
    EXPECT_EQ(data.EloRangeLastTry(), 200);
    EXPECT_EQ(data.LevelUpEloIncreasing(), 50);
    ExpectRows(data, kAuthoredRows);
}

TEST(EloSettingsAsset, HoldsTheAuthoredRecord) {
    EloSettings asset;
    JsonHelper::FromJson(engine::Assets().ReadJson("settings/EloSettings.json"), asset);
    EXPECT_TRUE(asset.DebugMode());
    ExpectAuthored(asset.Data);
    // The split rows are state of a running match, so a freshly read asset holds none.
    EXPECT_TRUE(asset.TeamByEloHelperList.empty());
}

TEST(EloSettingsTitleData, TheFileGivesExactlyTheRecordsKeys) {
    const Json value = engine::Assets().ReadJson("backend/title_data.json").at("EloSettings_v5.5");
    std::set<std::string> fileKeys;
    for (const auto& [key, v] : value.items()) fileKeys.insert(key);
    // Comparing whole sets catches an extra key as well as a missing one. The level-up step is
    // left out because title data cannot set it.
    const std::set<std::string> recordKeys = {"starterElo",      "draftPercentageForKDA", "maxElo",
                                              "minElo",          "eloRangeIncreaseValue", "eloRangeIncreaseDelay",
                                              "eloRangeLastTry", "roundAndEloMultipliers"};
    EXPECT_EQ(fileKeys, recordKeys);
    for (const Json& row : value["roundAndEloMultipliers"]) {
        // Three entries together with the three lookups below mean exactly these keys, because
        // at() throws on a missing one.
        EXPECT_EQ(row.size(), 3u);
        for (const char* key : {"roundCount", "multiplier", "multiplierWith2400Elo"}) {
            EXPECT_TRUE(row.at(key).is_number_integer()) << key;
        }
    }

    EloSettings settings;
    // The settings object starts without the asset here, so the authored values checked next can
    // come only from the title data and the record's own initial values.
    ASSERT_TRUE(settings.ApplyTitleData(value.dump()));
    ExpectAuthored(settings.Data);
}

TEST(EloSettingsTitleData, ConstructorTakesTheValuesInItsOrderAndKeepsTheLevelUpStep) {
    // The maximum comes before the minimum. The values differ from each other and from the
    // authored ones, so two swapped arguments or an ignored one would show.
    const EloSettingsForJson data(900, 12.5f, 2700, 50, 25, 2.0f, 150, {{0, 32, 16}, {20, 24, 12}});
    EXPECT_EQ(data.StarterElo(), 900);
    EXPECT_EQ(data.DraftPercentageForKDA(), 12.5f);
    EXPECT_EQ(data.MaxELO(), 2700);
    EXPECT_EQ(data.MinELO(), 50);
    EXPECT_EQ(data.EloRangeIncreaseValue(), 25);
    EXPECT_EQ(data.EloRangeIncreaseDelay(), 2.0f);
    EXPECT_EQ(data.EloRangeLastTry(), 150);
    EXPECT_EQ(data.LevelUpEloIncreasing(), 50);
    ExpectRows(data, {{0, 32, 16}, {20, 24, 12}});
}

WORLD_TEST(EloSettingsTitleData, MissingKeysKeepTheRecordsInitialValuesAndTheLevelUpStepIsNotTunable) {
    EloSettings settings;
    // The asset is loaded first so that its starter Elo of 1000 and minimum of 100 could show
    // through. They read 0 afterwards, which proves that title data replaces the whole record
    // instead of merging into it.
    JsonHelper::FromJson(engine::Assets().ReadJson("settings/EloSettings.json"), settings);
    ASSERT_TRUE(settings.ApplyTitleData(
        R"({"MAXELO": 3000, "levelUpEloIncreasing": 99,
            "roundAndEloMultipliers": [{"roundCount": 0, "multiplier": 24, "multiplierWith2400Elo": 12}]})"));
    const EloSettingsForJson& data = settings.Data;
    EXPECT_EQ(data.MaxELO(), 3000);
    EXPECT_EQ(data.LevelUpEloIncreasing(), 50);
    EXPECT_EQ(data.StarterElo(), 0);  // the record's own initial values, not the asset's
    EXPECT_EQ(data.MinELO(), 0);
    EXPECT_EQ(data.DraftPercentageForKDA(), 10.0f);
    EXPECT_EQ(data.EloRangeIncreaseValue(), 30);
    EXPECT_EQ(data.EloRangeIncreaseDelay(), 1.25f);
    EXPECT_EQ(data.EloRangeLastTry(), 200);
    // The single row replaces the three authored ones; rows are not merged by round count.
    ExpectRows(data, {{0, 24, 12}});
    EXPECT_EQ(Logs().Count(LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST(EloSettingsTitleData, TextThatGivesNoRecordIsLoggedAndKeepsTheRecord) {
    // One bad value rejects the whole text: a fraction or a string where an integer belongs, a
    // number beyond 32 bits, or a single faulty row. In the last two texts maxElo is fine, but a
    // missing or empty table rejects them too.
    const char* texts[] = {
        "", "{", "null", "\"EloSettings\"", R"({"maxElo": 2800.5})", R"({"minElo": "low"})",
        R"({"roundAndEloMultipliers": [{"roundCount": -1.5}]})", R"({"roundAndEloMultipliers": 3})",
        R"({"starterElo": 99999999999})",
        // Every rating change looks its step factor up in the table.
        R"({"maxElo": 3000})", R"({"maxElo": 3000, "roundAndEloMultipliers": []})",
    };
    for (const char* text : texts) {
        Logs().Clear();
        // A new object for each text, so that a record wrongly taken from one text cannot hide
        // behind the next.
        EloSettings settings;
        JsonHelper::FromJson(engine::Assets().ReadJson("settings/EloSettings.json"), settings);
        EXPECT_FALSE(settings.ApplyTitleData(text)) << text;
        // All or nothing: even the valid maxElo of 3000 must not have been stored.
        ExpectAuthored(settings.Data);
        EXPECT_TRUE(Logs().Contains(LogType::Error, "Json converted data is null. Ignoring")) << text;
    }
}

TEST(EloSettingsTeamSplit, AHelperRowReadsAsItsIdEloAndTeam) {
    // A row starts without a team, and a split assigns it later. The text form prints the team by
    // its enum name.
    EloSettings::TeamByEloHelper row(3, 1500);
    EXPECT_EQ(row.TargetTeam, PlayerTeam::None);
    row.TargetTeam = PlayerTeam::BlueTeam;
    EXPECT_EQ(row.ToString(), "ID : 3. Elo : 1500. Team : BlueTeam");
}

}  // namespace
