/*
 * Checks the JSON tables that ScriptContent reads from a folder. The first test loads the shipped
 * files and holds their ids against the catalog of a ScriptServer. The other two write small files
 * into a temporary folder and expect an error whose Details name the problem, with the file's name
 * looked for in the captured log. Files must be fully written before the getter is called, since
 * the getter is what reports their faults.
 */
#include "tests/platform/backend/ScriptTestSupport.h"

#include "platform/backend/server/ScriptContent.h"

#include <fstream>
#include <map>
#include <set>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using platform::backend::ScriptContent;

TEST(ScriptContentFiles, TheShippedFilesFitTheShippedCatalog) {
    ScriptContent content(std::filesystem::path(TORVEX_ASSETS_DIR) / "backend");
    ScriptServer server;
    const auto& catalog = server.Catalog();
    // The return type is spelled out because &item and nullptr would deduce different types. The
    // pointers lead into the server's cached catalog, so they are good only while server lives.
    const auto find = [&](const std::string& id) -> const platform::backend::CatalogItem* {
        for (const auto& item : catalog) {
            if (item.ItemId == id) return &item;
        }
        return nullptr;
    };

    auto drops = content.GetDropTables();
    ASSERT_TRUE(drops.Ok()) << drops.Error().Report();
    EXPECT_EQ(drops.Value()->Chests.size(), 2u);
    for (const auto& [chest, table] : drops.Value()->Chests) {
        const auto* item = find(chest);
        // Fatal, because the next line dereferences item.
        ASSERT_NE(item, nullptr) << chest;
        EXPECT_EQ(item->ItemClass, "Chest") << chest;
        for (const auto& [rarity, weight] : table.Weights) {
            // Only the presence of a row is checked, not its amount: Special and Premium have rows
            // worth 0.
            EXPECT_TRUE(drops.Value()->CompensationAmounts.count(rarity)) << chest << " " << rarity;
        }
    }
    const std::map<std::string, int32_t> compensation{{"Common", 25}, {"Rare", 50}, {"Epic", 100},
                                                      {"Legendary", 150}, {"Special", 0}, {"Premium", 0}};
    // Comparing whole maps also fails on an extra or missing rarity, not just on a changed amount.
    EXPECT_EQ(drops.Value()->CompensationAmounts, compensation);

    auto missions = content.GetMissionTable();
    ASSERT_TRUE(missions.Ok()) << missions.Error().Report();
    EXPECT_EQ(missions.Value()->Rewards.size(), 8u);
    for (const auto& [type, reward] : missions.Value()->Rewards) {
        const auto* chest = find(reward.RewardId);
        // A reward is either the HC currency or the id of a catalog chest. The null test comes
        // first because find returns nullptr for "HC" if no item has that id.
        EXPECT_TRUE(reward.RewardId == "HC" || (chest && chest->ItemClass == "Chest")) << type;
    }
    // A day holds up to three daily missions, one per position; every main mission type has a ladder.
    std::set<std::string> mainTypes;
    // Counts missions per position, though only the number of different positions is checked:
    // steps 0, 0, 1 and 2 would give a size of 3.
    std::map<int32_t, int32_t> dailyPositions;
    for (const auto& mission : missions.Value()->Missions) {
        if (mission.IsDaily()) {
            ++dailyPositions[mission.Step];
        } else {
            mainTypes.insert(mission.Type);
        }
    }
    EXPECT_EQ(mainTypes, (std::set<std::string>{"Weapon", "Battle", "Upgrade", "Chest", "Level", "Social", "Payment"}));
    EXPECT_EQ(dailyPositions.size(), 3u);

    auto levels = content.GetLevelTable();
    ASSERT_TRUE(levels.Ok()) << levels.Error().Report();
    EXPECT_EQ(levels.Value()->Experience.size(), 50u);
}

TEST(ScriptContentFiles, AMissionTableThatCouldPayTheWrongClaimIsRefusedNamingTheField) {
    // Shared by all cases. The row lengths match the limits expected below: three Daily values for
    // Step 0 to 2, two Chest values for Steps 1 to 2. There is no Battle row, which is what the
    // WinBattlesMainMission case relies on.
    const std::string rewards = R"("Rewards": {"Daily": {"RewardId": "HC", "RewardValues": [1, 5, 10]},
                                              "Chest": {"RewardId": "HC", "RewardValues": [50, 100]}})";
    // Each entry pairs a Missions array with text that Details must contain. Where an array breaks
    // several rules, the text also fixes which is reported: Steps 3 without Targets must complain
    // about Steps. Claims must be unique as well as ids: mission A's first StepIds entry "B" and
    // mission B at Step 0 both give "B_0".
    const struct {
        const char* missions;
        const char* problem;
    } cases[] = {
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2, "Targets": [1, 2]},
             {"Id": "A", "Kind": "KillEnemiesDailyMission", "Step": 0, "Target": 5}])",
         "\"A\" is used twice"},
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2, "Targets": [1, 2], "StepIds": ["B", "C"]},
             {"Id": "B", "Kind": "KillEnemiesDailyMission", "Step": 0, "Target": 5}])",
         "the claim \"B_0\" belongs to two missions"},
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 3}])", "Missions/A/Steps must be from 1 to 2"},
        {R"([{"Id": "A", "Kind": "KillEnemiesDailyMission", "Step": 3}])", "Missions/A/Step must be from 0 to 2"},
        {R"([{"Id": "A", "Kind": "WinBattlesMainMission", "Steps": 1}])", "the reward table has no row \"Battle\""},
        {R"([{"Id": "A", "Kind": "QuestMission", "Steps": 1}])", "\"QuestMission\" is not a mission kind"},
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2, "Repeatible": true}])", "\"Repeatible\" is not a member"},
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2, "Targets": [1, 2], "StepIds": ["B"]}])", "one id per step"},
        // A counted mission without a target, or with 0, would pay claims alone.
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2}])", "Missions/A: \"Targets\" is missing"},
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2, "Targets": [1]}])", "one target per step"},
        {R"([{"Id": "A", "Kind": "OpenChestMainMission", "Steps": 2, "Targets": [0, 2]}])", "Targets[0] must be from 1"},
        {R"([{"Id": "A", "Kind": "KillEnemiesDailyMission", "Step": 0}])", "Missions/A: \"Target\" is missing"},
        {R"([{"Id": "A", "Kind": "KillEnemiesDailyMission", "Step": 0, "Target": 5, "WeaponType": "Laser"}])",
         "WeaponType must be one of"},
        {R"([{"Id": "A", "Kind": "KillEnemiesDailyMission", "Step": 0, "Target": 5, "GameMode": "TDM"}])",
         "\"GameMode\" is not a member"},
        {R"([{"Id": "A", "Kind": "PlayGameModeDailyMission", "Step": 0, "Target": 5, "GameMode": "AI"}])",
         "GameMode must be one of"},
        {R"([{"Id": "A/B", "Kind": "OpenChestMainMission", "Steps": 2}])", "Missions[0]/Id may hold letters"},
    };
    for (const auto& c : cases) {
        // A new folder and a new ScriptContent for each case, so nothing read for one can answer
        // the next.
        TempFolder folder("torvex-mission-table");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before GetMissionTable reads the file.
        std::ofstream(folder.Path() / "mission_rewards.json") << "{" << rewards << R"(, "Missions": )" << c.missions << "}";
        ScriptContent content(folder.Path());
        const engine::LogCapture logs;
        const auto table = content.GetMissionTable();
        ASSERT_FALSE(table.Ok()) << c.missions;
        // A bad table is reported as the server's failure, not as bad parameters from the caller.
        EXPECT_EQ(table.Error().Code, BackendErrorCode::InternalServerError);
        EXPECT_NE(table.Error().Details.find(c.problem), std::string::npos) << table.Error().Details;
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, "mission_rewards.json")) << c.missions;
    }
}

TEST(ScriptContentFiles, ABrokenFileIsAnErrorUntilItIsMended) {
    TempFolder folder("torvex-script-content");
    // One object serves the whole test on purpose: the last check shows that its earlier failures
    // were not remembered.
    ScriptContent content(folder.Path());
    const engine::LogCapture logs;
    EXPECT_EQ(content.GetLevelTable().Error().Code, BackendErrorCode::InternalServerError) << "missing";
    // One level in each list, well below the 50 that the expected message asks for.
    std::ofstream(folder.Path() / "level_table.json") << R"({"HardCurrency": [1], "SoftCurrency": [1], "Experience": [1]})";
    const auto tooShort = content.GetLevelTable();
    ASSERT_FALSE(tooShort.Ok());
    EXPECT_NE(tooShort.Error().Details.find("at least 50 levels"), std::string::npos);
    EXPECT_TRUE(logs.Contains(engine::LogType::Error, "level_table.json"));

    // The only weight is 0, so nothing could be drawn. The expected message shows that a zero does
    // not count as a weight.
    std::ofstream(folder.Path() / "chest_drops.json")
        << R"({"DuplicateCompensation": {"Currency": "HC", "Amounts": {}},
               "Chests": {"StandardChest": {"Items": 1, "Rarities": {"Common": 0}}}})";
    EXPECT_NE(content.GetDropTables().Error().Details.find("at least one weight"), std::string::npos);

    // The short table is already in the folder, and without overwrite_existing copy_file would
    // throw because the target exists.
    std::filesystem::copy_file(std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "level_table.json",
                               folder.Path() / "level_table.json", std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(content.GetLevelTable().Ok()) << "read again on the next request";
}

}  // namespace
}  // namespace torvex::test
