// The first scene's hand-over, the scene helper and the persistent managers.
#include "tests/boot/BootWorld.h"

#include "core/EventManager.h"
#include "core/QuitOnEscapeOrBack.h"
#include "core/SceneChangeHelper.h"
#include "core/events/EventSceneChange.h"
#include "services/QualityManager.h"

#include <gtest/gtest.h>

#include <vector>

using torvex::test::BootWorld;

namespace {

// Holds scene indices in the order they were announced. The handler is a plain function and can
// capture nothing, so the list outlives a test, and each test that uses it clears it before
// registering.
thread_local std::vector<int32_t> t_announced;
void RecordScene(EventSceneChange& message) { t_announced.push_back(message.Scene()); }

}  // namespace

WORLD_TEST_F(BootWorld, TheFirstSceneWaitsItsTimeThenTheHelperAnnouncesEveryLoad) {
    t_announced.clear();
    EventManager::RegisterHandler<EventSceneChange>(&RecordScene);
    World().Scenes().LoadScene(0);
    StepFrames(1);
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 0);
    // One frame plus 0.4 s stays short of the 0.5 s checked below, so scene 0 must still be active
    // here.
    StepSeconds(0.4f);
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 0);
    ASSERT_TRUE(StepUntil([this] { return World().Scenes().ActiveSceneIndex() == 1; }, 30));
    EXPECT_GE(World().GetTime().time, 0.5f);

    // Scene 0 has no helper yet, so the loading scene is the first load it sees.
    EXPECT_EQ(t_announced, std::vector<int32_t>{1});
    EXPECT_TRUE(SceneChangeHelper::IsInLoading());
    EXPECT_FALSE(SceneChangeHelper::IsMainMenu());

    SceneChangeHelper::LoadScene(2);
    StepFrames(1);
    EXPECT_TRUE(SceneChangeHelper::IsMainMenu());
    EXPECT_FALSE(SceneChangeHelper::IsInGame());
    // Loading by name must still announce the index: "Training" is scene 8, which gives the
    // recorded order 1, 2, 8.
    SceneChangeHelper::LoadScene("Training");
    StepFrames(1);
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 8);
    EXPECT_TRUE(SceneChangeHelper::IsInGame());
    EXPECT_EQ(t_announced, (std::vector<int32_t>{1, 2, 8}));

    // The persistent managers are still the ones the loading scene made.
    EXPECT_NE(SceneChangeHelper::TryInstance(), nullptr);
    // Two further loads have replaced the loading scene by now, so whatever is still found has
    // outlived it.
    EXPECT_NE(QualityManager::TryInstance(), nullptr);
    EXPECT_NE(Root("InternetProblemUI"), nullptr);
    EXPECT_EQ(Root("AppInitializer"), nullptr);
    EventManager::UnregisterHandler<EventSceneChange>(&RecordScene);
}

WORLD_TEST_F(BootWorld, ALoadingSceneLoadedAgainKeepsOneOfEachManager) {
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    // Taken before the reload, so that the comparison below can tell the surviving helper from a
    // new one put in its place.
    SceneChangeHelper* helper = SceneChangeHelper::TryInstance();
    t_announced.clear();
    EventManager::RegisterHandler<EventSceneChange>(&RecordScene);
    // Index 1 is the loading scene itself, the one that makes the managers.
    SceneChangeHelper::LoadScene(1);
    StepFrames(2);
    EXPECT_EQ(SceneChangeHelper::TryInstance(), helper);
    // The instance pointer alone would not show a duplicate left in the world, so the components
    // are counted too.
    EXPECT_EQ(World().FindObjectsOfType<SceneChangeHelper>().size(), 1u);
    EXPECT_EQ(t_announced, std::vector<int32_t>{1}) << "the second copy announces nothing";
    EventManager::UnregisterHandler<EventSceneChange>(&RecordScene);
}

WORLD_TEST(SceneFlow, TheBackKeyQuits) {
    engine::GameObject::Create("Quit")->AddComponent<QuitOnEscapeOrBack>();
    // Frames without the key come first, so the quit request seen later can only follow from the
    // key press.
    StepFrames(2);
    EXPECT_FALSE(World().QuitRequested());
    World().PressBackKey();
    StepFrames(1);
    EXPECT_TRUE(World().QuitRequested());
}
