// The feeds' settings asset: what the loader refuses, and that the match scene stops on it.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/MatchScene.h"
#include "hud/GameLogManagerSettings.h"
#include "tests/support/MatchWorld.h"
#include "tests/support/TestFiles.h"
#include "tests/support/OwnAssetsWorld.h"
#include "tests/support/WorldFixture.h"

namespace {

// The shipped assets, copied, so a test may rewrite the feeds' settings.
class LogSettingsWorld : public torvex::test::OwnAssetsWorld {
protected:
    bool CopiesAuthoredAssets() const override { return true; }
    void Write(const std::string& json) { WriteAsset(GameLogManagerSettings::kAssetPath, json); }
    // Returns the message Load fails with, or an empty string when the asset loads, so one
    // comparison serves both outcomes.
    static std::string LoadError() {
        return ErrorOf([] { GameLogManagerSettings::Load(); });
    }
};

}  // namespace

WORLD_TEST_F(LogSettingsWorld, TheLoaderRefusesUnusableCountsTimesAndTemplates) {
    // Both template names are required, so the cases about counts and times start from them and
    // have a single bad field each. The first case shows that the other fields may be left out.
    const std::string templates = R"("LogTemplate": "hud/LogItem", "ChatLogTemplate": "hud/ChatLogItem")";
    struct Case {
        std::string json;
        std::string error;  // empty: it loads
    };
    const std::vector<Case> cases = {
        {"{" + templates + "}", ""},
        {R"({"LogTemplate": "hud/LogItem"})", "ChatLogTemplate: expected the name of a line template"},
        {"{" + templates + R"(, "LogMaxCount": 0})", "LogMaxCount: expected a count from 1 to 32"},
        {"{" + templates + R"(, "ChatLogMaxCount": 1000})", "ChatLogMaxCount: expected a count from 1 to 32"},
        {"{" + templates + R"(, "MaxChatLogCharacter": 0})", "MaxChatLogCharacter: expected a count from 1 to 300"},
        {"{" + templates + R"(, "ChatLogLifeTime": -1.0})", "ChatLogLifeTime: expected seconds of 0 or more"},
        {"{" + templates + R"(, "LogLifeTime": "NaN"})", "LogLifeTime: expected seconds of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Write(c.json);
        // The loader puts the asset's path before the field's message.
        EXPECT_EQ(LoadError(), c.error.empty() ? "" : std::string("Asset ") + GameLogManagerSettings::kAssetPath + ": " + c.error);
    }
    // Each channel is scaled to 255 and rounded: 0.5 gives 127.5, so 80, and 0.2 gives 51, so 33.
    // Alpha comes last.
    EXPECT_EQ(GameLogManagerSettings::ToHex({1.0f, 0.5f, 0.0f, 0.2f}), "FF800033");
}

WORLD_TEST_F(LogSettingsWorld, AnUnreadableAssetStopsTheMatchSceneNamingIt) {
    torvex::test::LoadAuthoredSettings();
    // Both templates are given, so the count of -4 is the one thing wrong with the asset.
    Write(R"({"LogTemplate": "hud/LogItem", "ChatLogTemplate": "hud/ChatLogItem", "LogMaxCount": -4})");
    try {
        MatchScene::Build("Harbor");
        // Without this line a build that does not throw would pass, since the only other check
        // sits in the handler.
        ADD_FAILURE() << "the build went on";
    } catch (const std::runtime_error& e) {
        // The scene adds its own prefix and keeps the loader's text whole, so the message still
        // names asset and field.
        EXPECT_EQ(std::string(e.what()), "Match scene: Asset hud/GameLogManagerSettings.json: LogMaxCount: expected a count from 1 to 32");
    }
}
