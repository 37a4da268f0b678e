// Level lookups on the per-level tables, the built-in tables and the ends of short and long tables.
#include "menu/LevelSystem.h"

#include "core/JsonHelper.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::LogType;

// Experience entries 100, 200, ... of the given length.
std::vector<int32_t> Steps(int32_t count) {
    // Entry i holds 100 * (i + 1), so a table of 50 ends with 5000 in entry 49.
    std::vector<int32_t> table(count);
    for (int32_t i = 0; i < count; ++i) table[i] = 100 * (i + 1);
    return table;
}

// Currency entries 1, 2, 3, ... so that a lookup shows which entry it read.
std::vector<int32_t> Numbered(int32_t count, int32_t first) {
    // The tests start hard currency at 1 and soft currency at 101, so a value also shows which of
    // the two tables it came from.
    std::vector<int32_t> table(count);
    std::iota(table.begin(), table.end(), first);
    return table;
}

// One row of expected results. Level n needs experience entry n + 1 to move on and is paid
// currency entry n - 1; level 0 and below pay nothing.
struct Lookup {
    int32_t level;
    int32_t toNext;
    int32_t soft;
    int32_t hard;
};

void ExpectLookups(const std::vector<Lookup>& lookups) {
    for (const Lookup& l : lookups) {
        // The level is added to the message because all rows share these three checks, and the
        // line alone would not tell which row failed.
        EXPECT_EQ(LevelSystem::ExperienceToNextLevel(l.level), l.toNext) << "level " << l.level;
        EXPECT_EQ(LevelSystem::SoftCurrencyReward(l.level), l.soft) << "level " << l.level;
        EXPECT_EQ(LevelSystem::HardCurrencyReward(l.level), l.hard) << "level " << l.level;
    }
}

WORLD_TEST(LevelSystem, TheBuiltInTablesHaveFiftyLevels) {
    const RewardData defaults = RewardData::Defaults();
    EXPECT_EQ(defaults.HardCurrencyLevelData, std::vector<int32_t>(50, 5));
    EXPECT_EQ(defaults.SoftCurrencyLevelData, std::vector<int32_t>(50, 1000));
    EXPECT_EQ(defaults.ExperienceLevelData, Steps(50));

    LevelSystem::SetRewardData(defaults);
    // Levels count from 0, so 50 entries end at level 49.
    EXPECT_EQ(LevelSystem::LastLevel(), 49);
    EXPECT_EQ(LevelSystem::LastLevelExperienceLimit(), 5000);
    ExpectLookups({
        {0, 200, 0, 0},        // the starting level paid nothing
        {1, 300, 1000, 5},     // entry 2 to leave, entry 0 paid on reaching it
        {48, 5000, 1000, 5},
        {49, 5000, 1000, 5},   // the top: its own limit, never past the table
        {50, 5000, 1000, 5},
        {-3, 200, 0, 0},
    });
    // Tables of equal length must be accepted silently; the test with shorter currency tables
    // expects the error.
    EXPECT_EQ(Logs().Count(LogType::Error), 0) << Logs().Dump();
}

// The built-in currency tables repeat one value, so they cannot show a lookup that is off by one.
// Here level 10 must read experience entry 11, which is 1200, and currency entry 9, which is 110
// soft and 10 hard.
WORLD_TEST(LevelSystem, LookupsReadTheEntryOfTheirLevel) {
    LevelSystem::SetRewardData({Numbered(50, 1), Numbered(50, 101), Steps(50)});
    ExpectLookups({
        {1, 300, 101, 1},
        {2, 400, 102, 2},
        {10, 1200, 110, 10},
        {49, 5000, 149, 49},
    });
}

WORLD_TEST(LevelSystem, TheEndOfTheTablesIsTheLastLevel) {
    // With ten entries, level 9 would need experience entry 10, so it falls back to entry 9, and
    // level 30 is treated as level 9. With sixty entries, level 49 must still give 5000 and not
    // the 5100 stored behind it. With one entry, level 3 becomes level 0 and so pays nothing.
    const struct {
        const char* name;
        RewardData tables;
        int32_t lastLevel;
        int32_t limit;
        std::vector<Lookup> lookups;
    } cases[] = {
        {"a table of ten levels stops at level 9",
         {Numbered(10, 1), Numbered(10, 101), Steps(10)},
         9,
         1000,
         {{8, 1000, 108, 8}, {9, 1000, 109, 9}, {30, 1000, 109, 9}}},
        {"a longer table still stops at level 49",
         {Numbered(60, 1), Numbered(60, 101), Steps(60)},
         49,
         5000,
         {{48, 5000, 148, 48}, {49, 5000, 149, 49}, {55, 5000, 149, 49}}},
        {"one entry leaves only level 0", {{5}, {1000}, {100}}, 0, 100, {{0, 100, 0, 0}, {3, 100, 0, 0}}},
        {"no tables", {}, 0, 0, {{0, 0, 0, 0}, {5, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelSystem::SetRewardData(c.tables);
        EXPECT_EQ(LevelSystem::LastLevel(), c.lastLevel);
        EXPECT_EQ(LevelSystem::LastLevelExperienceLimit(), c.limit);
        ExpectLookups(c.lookups);
    }
}

// Unlike the experience needed to move on, the reward reads entry n and not n + 1: level 48 gives
// 4900 here, but needs 5000. Levels outside the table use its nearest end.
WORLD_TEST(LevelSystem, TheExperienceRewardIsTheLevelsOwnEntry) {
    const std::pair<int32_t, int32_t> defaults[] = {{0, 100}, {1, 200}, {48, 4900}, {49, 5000}, {60, 5000}, {-1, 100}};
    LevelSystem::SetRewardData(RewardData::Defaults());
    for (const auto& [level, reward] : defaults) EXPECT_EQ(LevelSystem::ExperienceReward(level), reward) << level;

    // A ten-level table ends at level 9; without tables there is nothing to read.
    LevelSystem::SetRewardData({Numbered(10, 1), Numbered(10, 101), Steps(10)});
    EXPECT_EQ(LevelSystem::ExperienceReward(9), 1000);
    EXPECT_EQ(LevelSystem::ExperienceReward(20), 1000);
    LevelSystem::SetRewardData({});
    EXPECT_EQ(LevelSystem::ExperienceReward(3), 0);
}

// Other tests store tables, so this also requires that none of them carry over from one test to
// the next.
WORLD_TEST(LevelSystem, BeforeTheLaunchSetsThemTheTablesAreEmpty) {
    EXPECT_TRUE(LevelSystem::RewardData().ExperienceLevelData.empty());
    EXPECT_EQ(LevelSystem::LastLevel(), 0);
    EXPECT_EQ(LevelSystem::ExperienceToNextLevel(1), 0);
    EXPECT_EQ(LevelSystem::LastLevelExperienceLimit(), 0);
}

WORLD_TEST(LevelSystem, CurrencyTablesShorterThanTheLevelsPayNothingPastTheirEnd) {
    // The experience table alone sets the last level. Level 4 reads currency entry 3, which the
    // hard table has and the soft table lacks, so it pays 4 and 0. At level 6 both tables have run
    // out.
    LevelSystem::SetRewardData({Numbered(5, 1), Numbered(3, 101), Steps(50)});
    EXPECT_TRUE(Logs().Contains(LogType::Error, "Level tables differ in length (hard currency 5, soft currency 3, "
                                                "experience 50)"))
        << Logs().Dump();
    EXPECT_EQ(LevelSystem::LastLevel(), 49);
    ExpectLookups({{3, 500, 103, 3}, {4, 600, 0, 4}, {6, 800, 0, 0}, {49, 5000, 0, 0}});
}

WORLD_TEST(LevelSystem, TheTablesAreStoredUnchangedAndReadFromTheRewardCountsResult) {
    // The JSON keys are shorter than the field names, so this also checks how they are mapped.
    const auto read = JsonHelper::Deserialize<RewardData>(
        R"({"HardCurrency": [5, 6], "SoftCurrency": [1000, 1100], "Experience": [100, 250]})");
    ASSERT_TRUE(read);
    LevelSystem::SetRewardData(*read);
    EXPECT_EQ(LevelSystem::RewardData().HardCurrencyLevelData, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(LevelSystem::RewardData().SoftCurrencyLevelData, (std::vector<int32_t>{1000, 1100}));
    EXPECT_EQ(LevelSystem::RewardData().ExperienceLevelData, (std::vector<int32_t>{100, 250}));
    EXPECT_EQ(LevelSystem::LastLevel(), 1);
    // With two entries, level 0 already needs the last one, 250, and level 1 stays on it for lack
    // of a third.
    ExpectLookups({{0, 250, 0, 0}, {1, 250, 1000, 5}});
}

}  // namespace
