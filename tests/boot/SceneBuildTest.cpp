// Every registered scene loads headless with what it must hold, and a broken scene value stops the
// match scene's build with an error naming it.
#include "tests/boot/BootWorld.h"

#include "backend/BackendGameManager.h"
#include "boot/MatchScene.h"
#include "combat/AimAssistManager.h"
#include "combat/EffectManager.h"
#include "combat/LocalInventoryManager.h"
#include "combat/RaycastManager.h"
#include "hud/CrossHair.h"
#include "match/InGameController.h"
#include "match/KillcamManager.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using torvex::test::BootWorld;

namespace {

// The managers a match scene must hold, by name, and whether the current world has each.
std::vector<std::string> MissingMatchManagers() {
    // Every absent manager is collected instead of stopping at the first, so one failed comparison
    // prints the whole list of what a scene lacks.
    std::vector<std::string> missing;
    const auto check = [&](bool present, const char* name) {
        if (!present) missing.emplace_back(name);
    };
    check(InGameController::TryInstance() != nullptr, "InGameController");
    check(PlayerStatManager::TryInstance() != nullptr, "PlayerStatManager");
    check(SpawnManager::TryInstance() != nullptr, "SpawnManager");
    check(KillcamManager::TryInstance() != nullptr, "KillcamManager");
    check(RoomController::TryInstance() != nullptr, "RoomController");
    check(RaycastManager::TryInstance() != nullptr, "RaycastManager");
    check(AimAssistManager::TryInstance() != nullptr, "AimAssistManager");
    check(CrossHair::TryInstance() != nullptr, "CrossHair");
    // Presence is not enough here: AllReady must hold too, and the null test before it keeps a
    // missing manager from being dereferenced.
    check(EffectManager::TryInstance() != nullptr && EffectManager::TryInstance()->AllReady(), "EffectManager");
    check(LocalInventoryManager::TryInstance() != nullptr, "LocalInventoryManager");
    check(GameNetworkManager::TryInstance() != nullptr, "GameNetworkManager");
    check(BackendGameManager::Instance() != nullptr, "BackendGameManager");
    check(InGameController::TryInstance() && InGameController::TryInstance()->CurrentGameMode(), "the mode's copy");
    return missing;
}

// Exceptions are logged under their own type, so both counts are needed to notice a failure during
// a load.
int Errors(const engine::LogCapture& logs) {
    return logs.Count(engine::LogType::Error) + logs.Count(engine::LogType::Exception);
}

// The shipped assets, copied, with one match scene value the builder cannot use.
class BrokenMatchValuesWorld : public torvex::test::WorldFixture {
protected:
    engine::WorldConfig MakeConfig() override {
        engine::WorldConfig config = WorldFixture::MakeConfig();
        std::filesystem::copy(TORVEX_ASSETS_DIR, m_assets.Path(), std::filesystem::copy_options::recursive);
        // Truncating drops all the shipped values, which leaves "Marble" in the first DecalArray
        // entry as what the builder trips over. Only the temporary copy is changed.
        std::ofstream(m_assets.Path() / "scenes" / "Match.json", std::ios::trunc)
            << R"({"EffectManager": {"DecalArray": [{"MaterialType": "Marble", "PoolCount": 2}]}})";
        config.assetsDir = m_assets.Path();
        return config;
    }

private:
    torvex::test::TempFolder m_assets{"torvex-assets"};
};

}  // namespace

// The whole message is compared, because its parts lead from the file through the section and the
// field to the bad value. A change to any of those prefixes has to be matched here.
WORLD_TEST_F(BrokenMatchValuesWorld, ASceneValueThatDoesNotReadStopsTheBuildNamingIt) {
    try {
        MatchScene::Build("Harbor");
        // Without this line a build that accepts the value would leave the try block normally and
        // the test would pass.
        ADD_FAILURE() << "the build went on";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Match scene: Asset scenes/Match.json: EffectManager: DecalArray: no surface \"Marble\"");
    }
}

WORLD_TEST_F(BootWorld, EveryRegisteredSceneLoadsWithWhatItHolds) {
    LoadLoadingScene();
    // The maps are loaded on top of a finished boot, as in the app. If no hand-over is logged
    // within the default 300 frames, the test stops here.
    ASSERT_TRUE(BootUntilHandOver());
    const std::vector<std::string> maps = MatchScene::AuthoredMaps();
    // The order matters as well as the names, since the loop below derives each map's scene index
    // from its position in this list.
    ASSERT_EQ(maps, (std::vector<std::string>{"Harbor", "Quarry"}));

    engine::SceneManager& scenes = World().Scenes();
    ASSERT_EQ(scenes.SceneCount(), 9);
    for (size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i]);
        // Taken anew for each map, so errors logged by the boot or by an earlier map are not
        // blamed on this one.
        const int errorsBefore = Errors(Logs());
        scenes.LoadScene(maps[i]);
        StepFrames(2);
        // Loading goes by name and the check by index, which ties the two together: Harbor must
        // sit at kFirstIndex and Quarry at kFirstIndex + 1.
        EXPECT_EQ(scenes.ActiveSceneIndex(), MatchScene::kFirstIndex + static_cast<int32_t>(i));
        // Comparing with an empty list, not testing for emptiness, makes a failure print the
        // missing names.
        EXPECT_EQ(MissingMatchManagers(), std::vector<std::string>{});
        EXPECT_NE(Root(maps[i]), nullptr) << "the map's root";
        EXPECT_EQ(Errors(Logs()), errorsBefore) << Logs().Dump();
    }
    // The persistent managers outlive the match scenes; the match's managers go with them, quietly.
    const int errorsBefore = Errors(Logs());
    scenes.LoadScene("MainMenu");
    StepFrames(2);
    EXPECT_EQ(Errors(Logs()), errorsBefore) << Logs().Dump();
    EXPECT_EQ(scenes.ActiveSceneIndex(), 2);
    // TryInstance answers null for a manager that is gone, where Instance would throw, so it is
    // the call to use for checking absence.
    EXPECT_EQ(InGameController::TryInstance(), nullptr);
    EXPECT_EQ(GameNetworkManager::TryInstance(), nullptr);
    EXPECT_NE(Root("MainMenu"), nullptr);
    // This root has to survive two map loads and the return to the menu.
    EXPECT_NE(Root("BackendLoginManager"), nullptr);
    scenes.LoadScene("Training");
    StepFrames(1);
    EXPECT_EQ(scenes.ActiveSceneIndex(), MatchScene::kTrainingIndex);
}

WORLD_TEST_F(BootWorld, AManagerAskedForOutsideItsSceneIsAWiringError) {
    LoadLoadingScene();
    // The loading scene is active here, so no match manager exists. Instance then throws
    // std::logic_error, while bad or missing scene data gives std::runtime_error; neither type
    // derives from the other, so each catch accepts only its own kind.
    try {
        InGameController::Instance();
        ADD_FAILURE() << "no match controller outside a match scene";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("InGameController"), std::string::npos) << e.what();
    }
    EXPECT_THROW(RoomController::Instance(), std::logic_error);
    try {
        // Lighthouse is not among the authored maps, and the error has to name the map file that
        // was looked for.
        MatchScene::Build("Lighthouse");
        ADD_FAILURE() << "a map that is not authored built";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("maps/Lighthouse.json"), std::string::npos) << e.what();
    }
}
