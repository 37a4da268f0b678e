/*
 * Boots a world whose copied gateway settings file stops in the middle of a JSON array, then reads
 * the log to prove that the parse failure is reported in a single error line. The fixture prepares
 * the assets in its world configuration, and the test loads scene 1 and steps two frames before it
 * counts.
 */
#include "boot/SceneList.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <filesystem>
#include <fstream>

namespace {

// The shipped assets, copied, with the gateway's settings file cut short.
class BrokenGatewaySettingsWorld : public torvex::test::WorldFixture {
protected:
    engine::WorldConfig MakeConfig() override {
        engine::WorldConfig config = WorldFixture::MakeConfig();
        std::filesystem::copy(TORVEX_ASSETS_DIR, m_assets.Path(), std::filesystem::copy_options::recursive);
        // The temporary stream closes at the end of this statement, so the cut text is on disk
        // before the configuration is returned.
        std::ofstream(m_assets.Path() / "backend" / "BackendDataSettings.json", std::ios::trunc) << "{\"_storeSprites\": [";
        config.assetsDir = m_assets.Path();
        return config;
    }

private:
    torvex::test::TempFolder m_assets{"torvex-assets"};
};

}  // namespace

WORLD_TEST_F(BrokenGatewaySettingsWorld, ABrokenSettingsFileIsReportedOnceNamingItOnce) {
    SceneList::RegisterScenes(World());
    World().Scenes().LoadScene(1);
    StepFrames(2);
    int reports = 0;
    for (const auto& entry : Logs().Entries()) {
        if (entry.message.find("backend/BackendDataSettings.json") == std::string::npos) continue;
        ++reports;
        EXPECT_EQ(entry.type, engine::LogType::Error);
        EXPECT_EQ(entry.message.rfind("Asset backend/BackendDataSettings.json: parse error", 0), 0u) << entry.message;
        // The search starts at 1 to skip the message's own leading "Asset ", so a hit means the
        // prefix was added twice.
        EXPECT_EQ(entry.message.find("Asset ", 1), std::string::npos) << entry.message;
    }
    EXPECT_EQ(reports, 1) << Logs().Dump();
}
