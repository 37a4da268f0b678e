// The remote-configuration flags, applied once on the first main-menu frame.
#include "tests/boot/BootWorld.h"

#include "core/RemoteConfigManager.h"
#include "core/SceneChangeHelper.h"
#include "platform/engine/GameObject.h"
#include "platform/services/InProcessHostedAnalytics.h"
#include "services/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using platform::services::Services;
using torvex::test::BootWorld;

namespace {

constexpr const char* kApplied = "Remote configuration applied";

class RemoteFlags : public BootWorld {
protected:
    void ServeRemoteConfig(const char* json) { std::ofstream(DataDir() / "remote_config.json") << json; }

    // Boots to the hand-over and hands the manager two mode records to unlock.
    RemoteConfigManager& Boot() {
        LoadLoadingScene();
        EXPECT_TRUE(BootUntilHandOver());
        RemoteConfigManager* manager = RemoteConfigManager::TryInstance();
        EXPECT_NE(manager, nullptr);
        for (int32_t& level : levels) {
            manager->GameModes.push_back([&level](int32_t limit) { level = limit; });
        }
        return *manager;
    }

    std::vector<int32_t> levels{5, 12};
};

}  // namespace

WORLD_TEST_F(RemoteFlags, AppliedOnceOnTheFirstMainMenuFrame) {
    ServeRemoteConfig(R"({"is_allmodes_unlocked": true, "churn_predicted": true, "churn_gift": true})");
    RemoteConfigManager& manager = Boot();
    // The launch opens the menu by itself; the frame it loads in still applies nothing.
    bool appliedInLoading = false;
    ASSERT_TRUE(StepUntil(
        [&] {
            appliedInLoading = appliedInLoading || Logs().CountContaining(kApplied) > 0;
            return World().Scenes().ActiveSceneIndex() == 2;
        },
        1200));
    EXPECT_FALSE(appliedInLoading) << "not in the loading scene";
    EXPECT_EQ(Logs().CountContaining(kApplied), 0);
    EXPECT_FALSE(manager.ChurnPredicted);
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kApplied), 1);
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(manager.ChurnPredicted);
    EXPECT_TRUE(manager.ChurnGift);

    // Coming back to the menu applies nothing again, even with the levels raised meanwhile.
    levels = {5, 12};
    SceneChangeHelper::LoadScene(3);
    StepFrames(2);
    SceneChangeHelper::LoadScene(2);
    StepFrames(3);
    EXPECT_EQ(Logs().CountContaining(kApplied), 1);
    EXPECT_EQ(levels, (std::vector<int32_t>{5, 12}));
}

WORLD_TEST_F(RemoteFlags, TheDefaultsLeaveTheModesAsAuthored) {
    RemoteConfigManager& manager = Boot();
    SceneChangeHelper::LoadScene(2);
    StepFrames(2);
    EXPECT_EQ(Logs().CountContaining(kApplied), 1);
    EXPECT_EQ(levels, (std::vector<int32_t>{5, 12}));
    EXPECT_FALSE(manager.ChurnPredicted);
    EXPECT_FALSE(manager.ChurnGift);
}

WORLD_TEST_F(RemoteFlags, WaitsInTheMenuUntilTheAnalyticsServiceIsReady) {
    Services::LocalHostedAnalytics().SetDependencyStatus(platform::services::DependencyStatus::Unavailable);
    ServeRemoteConfig(R"({"churn_predicted": true})");
    RemoteConfigManager& manager = Boot();
    SceneChangeHelper::LoadScene(2);
    StepSeconds(1.0f);
    EXPECT_EQ(Logs().CountContaining(kApplied), 0);

    Ruvelle::Analytics::AnalyticsManager::Instance()->SetHostedAnalyticsReady(true);
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kApplied), 1);
    // Nothing was fetched without the service, so the flag reads its zero value.
    EXPECT_FALSE(manager.ChurnPredicted);
}

// A value of the wrong kind ends the reads: what was read before it stays, the rest keep their old values.
WORLD_TEST_F(RemoteFlags, AServedValueOfTheWrongKindEndsTheReadsAndIsLoggedWithItsKey) {
    struct Case {
        const char* served;
        std::vector<int32_t> levels;
        bool churnPredicted;
        const char* badKey;
    };
    const std::vector<Case> cases = {
        {R"({"is_allmodes_unlocked": "soon", "churn_predicted": true, "churn_gift": true})", {5, 12}, false,
         "'is_allmodes_unlocked'"},
        {R"({"is_allmodes_unlocked": true, "churn_predicted": true, "churn_gift": 7})", {1, 1}, true, "'churn_gift'"},
    };
    for (const Case& c : cases) {
        ServeRemoteConfig(c.served);
        RestartWorld();
        levels = {5, 12};
        RemoteConfigManager& manager = Boot();
        SceneChangeHelper::LoadScene(2);
        StepFrames(2);
        EXPECT_EQ(Logs().CountContaining(kApplied), 0) << c.served;
        EXPECT_EQ(levels, c.levels) << c.served;
        EXPECT_EQ(manager.ChurnPredicted, c.churnPredicted) << c.served;
        EXPECT_FALSE(manager.ChurnGift) << c.served;
        EXPECT_EQ(Logs().CountContaining(std::string("Remote configuration could not be applied: Remote config: ") + c.badKey), 1)
            << Logs().Dump();
        StepSeconds(1.0f);
        EXPECT_EQ(Logs().CountContaining("Remote configuration could not be applied"), 1) << "not retried";
        Logs().Clear();
    }
}

// A scene that forgot the readiness check gets one error, not one per frame, and no flags.
WORLD_TEST(RemoteFlagsUnwired, WithoutAReadinessCheckNothingIsAppliedAndTheErrorIsLoggedOnce) {
    auto* manager = engine::GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
    StepFrames(5);
    EXPECT_EQ(Logs().CountContaining("no analytics readiness check"), 1) << Logs().Dump();
    EXPECT_EQ(Logs().CountContaining(kApplied), 0);
    EXPECT_FALSE(manager->ChurnPredicted);
}
