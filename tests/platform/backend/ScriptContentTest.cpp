#include "tests/platform/backend/ScriptTestSupport.h"

#include "platform/backend/server/ScriptContent.h"

#include <fstream>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using platform::backend::ScriptContent;

TEST(ScriptContentFiles, TheShippedFilesFitTheShippedCatalog) {
    ScriptContent content(std::filesystem::path(TORVEX_ASSETS_DIR) / "backend");
    ScriptServer server;
    const auto& catalog = server.Catalog();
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
        ASSERT_NE(item, nullptr) << chest;
        EXPECT_EQ(item->ItemClass, "Chest") << chest;
        for (const auto& [rarity, weight] : table.Weights) {
            EXPECT_TRUE(drops.Value()->CompensationAmounts.count(rarity)) << chest << " " << rarity;
        }
    }
    const std::map<std::string, int32_t> compensation{{"Common", 25}, {"Rare", 50}, {"Epic", 100},
                                                      {"Legendary", 150}, {"Special", 0}, {"Premium", 0}};
    EXPECT_EQ(drops.Value()->CompensationAmounts, compensation);

    auto missions = content.GetMissionRewards();
    ASSERT_TRUE(missions.Ok()) << missions.Error().Report();
    EXPECT_EQ(missions.Value()->size(), 8u);
    for (const auto& [type, reward] : *missions.Value()) {
        const auto* chest = find(reward.RewardId);
        EXPECT_TRUE(reward.RewardId == "HC" || (chest && chest->ItemClass == "Chest")) << type;
    }

    auto levels = content.GetLevelTable();
    ASSERT_TRUE(levels.Ok()) << levels.Error().Report();
    EXPECT_EQ(levels.Value()->Experience.size(), 50u);
}

TEST(ScriptContentFiles, ABrokenFileIsAnErrorUntilItIsMended) {
    TempFolder folder("torvex-script-content");
    ScriptContent content(folder.Path());
    const engine::LogCapture logs;
    EXPECT_EQ(content.GetLevelTable().Error().Code, BackendErrorCode::InternalServerError) << "missing";
    std::ofstream(folder.Path() / "level_table.json") << R"({"HardCurrency": [1], "SoftCurrency": [1], "Experience": [1]})";
    const auto tooShort = content.GetLevelTable();
    ASSERT_FALSE(tooShort.Ok());
    EXPECT_NE(tooShort.Error().Details.find("at least 50 levels"), std::string::npos);
    EXPECT_TRUE(logs.Contains(engine::LogType::Error, "level_table.json"));

    std::ofstream(folder.Path() / "chest_drops.json")
        << R"({"DuplicateCompensation": {"Currency": "HC", "Amounts": {}},
               "Chests": {"StandardChest": {"Items": 1, "Rarities": {"Common": 0}}}})";
    EXPECT_NE(content.GetDropTables().Error().Details.find("at least one weight"), std::string::npos);

    std::filesystem::copy_file(std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "level_table.json",
                               folder.Path() / "level_table.json", std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(content.GetLevelTable().Ok()) << "read again on the next request";
}

}  // namespace
}  // namespace torvex::test
