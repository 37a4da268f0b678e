// The loading overlay, the self-hiding loading panel, the map pictures and the offline-safe button.
#include "tests/menu/MenuWorld.h"

#include <nlohmann/json.hpp>

#include "menu/InternetProblemUI.h"
#include "menu/InternetSafeCheckButton.h"
#include "menu/LoadingPanelSafeCheckSystem.h"
#include "menu/LoadingPanelSpriteList.h"
#include "menu/LoadingWindow.h"
#include "network/NetworkConnectionHandler.h"
#include "platform/engine/Assets.h"
#include "platform/services/Localization.h"
#include "platform/services/InProcessReachability.h"
#include "platform/ui/PointerEventData.h"

#include <gtest/gtest.h>

using namespace torvex::test;
using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;

namespace {

// The fill is what the bar shows at the moment; it trails the window's target, so the tests check
// the two separately.
float Fill(LoadingWindow* window) { return window->_loadingImage->FillAmount(); }

}  // namespace

WORLD_TEST_F(MenuWorld, TheLoadingBarOnlyRisesUnlessAddedToAndEasesOntoItsTarget) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    LoadingWindow* loading = Controller()->GetWindow<LoadingWindow>(false, true);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetGameObject()->GetTransform()->GetSiblingIndex(),
              loading->GetGameObject()->GetTransform()->Parent()->ChildCount() - 1) << "drawn above the others";
    // Updates are given in percent and the target is a fraction. The 50 sets it to 0.5, and the 20
    // is lower and not added, so it changes only the title.
    loading->UpdateLoadingWindowData("Joining", 50.0f, false);
    loading->UpdateLoadingWindowData("Updating", 20.0f, false);
    EXPECT_FLOAT_EQ(loading->Target(), 0.5f);
    EXPECT_EQ(loading->_mainTitle->GetText(), "Updating");
    // With the last argument true the value is added to the target: 0.5 plus 0.1 gives 0.6.
    loading->UpdateLoadingWindowData("Refreshing", 10.0f, true);
    EXPECT_FLOAT_EQ(loading->Target(), 0.6f);

    // A single short frame must leave the bar on its way, neither still empty nor already at the
    // target.
    StepFrames(1);
    EXPECT_GT(Fill(loading), 0.0f);
    EXPECT_LT(Fill(loading), 0.6f);
    // A frame over a third of a second lands on the target instead of overshooting it.
    StepFrames(1, 0.34f);
    EXPECT_FLOAT_EQ(Fill(loading), 0.6f);
    // More long frames must hold the bar at the target and not push it beyond.
    StepFrames(3, 0.34f);
    EXPECT_FLOAT_EQ(Fill(loading), 0.6f);
}

WORLD_TEST_F(MenuWorld, TheLoadingWindowClosesItself20SecondsAfterItsLastUpdateAndStaysOutOfTheHistory) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    LoadingWindow* loading = Controller()->GetWindow<LoadingWindow>(false, true);
    ASSERT_NE(loading, nullptr);
    // The four waits add up to 60 seconds, but none of them reaches 20 on its own. The window can
    // stay open only if each update restarts the countdown.
    for (int i = 0; i < 4; ++i) {
        StepSeconds(15.0f);
        loading->UpdateLoadingWindowData("Waiting", 10.0f, true);
    }
    EXPECT_FALSE(Logs().Contains("Safe check close"));
    EXPECT_EQ(loading->WindowState(), WindowStates::Opened);
    // Counted from the last update in the loop. The two waits of 19.5 and 1 second lie on either
    // side of the limit.
    StepSeconds(19.5f);
    EXPECT_EQ(loading->WindowState(), WindowStates::Opened);
    StepSeconds(1.0f);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Safe check close"));
    Settle();
    EXPECT_FALSE(Controller()->IsWindowExist<LoadingWindow>());
    // The history may hold other windows; the check is only that none of them is a loading window.
    for (WindowBase* t : Controller()->CloseHistory()) EXPECT_EQ(dynamic_cast<LoadingWindow*>(t), nullptr);
    EXPECT_NE(OpenedMain(), nullptr) << "the main window stayed under it";
}

WORLD_TEST_F(MenuWorld, ConnectingShowsTheLoadingTextButAConnectInTheLobbyCompletesWithoutIt) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    NetworkConnectionHandler& handler = *NetworkConnectionHandler::Instance();
    bool online = false;
    // The callback writes to a local variable by reference, so the test waits for it before going
    // on.
    handler.Connect([&] { online = true; });
    LoadingWindow* loading = Controller()->GetWindow<LoadingWindow>(false);
    ASSERT_NE(loading, nullptr) << "connecting opens the loading window";
    EXPECT_EQ(loading->_mainTitle->GetText(),
              platform::services::Localization::Translate("MainMenu/Information/RoomConnection/ConnectingToServer"));
    ASSERT_TRUE(StepUntil([&] { return online; }, 400)) << Logs().Dump();
    // Closed by hand, so that finding no loading window after the second connect shows that it did
    // not open one.
    Controller()->CloseWindow<LoadingWindow>(0.0f);
    Settle();
    ASSERT_FALSE(Controller()->IsWindowExist<LoadingWindow>());

    bool again = false;
    handler.Connect([&] { again = true; });
    // Even in the lobby the callback is deferred: it must run neither inside Connect nor after the
    // first frame. Code that connects cannot count on being online when the call returns.
    StepFrames(1);
    EXPECT_FALSE(again);
    StepFrames(1);
    EXPECT_TRUE(again) << "two ends of frame later";
    EXPECT_FALSE(Controller()->IsWindowExist<LoadingWindow>()) << "no loading text while in the lobby";
}

WORLD_TEST(LoadingPanel, HidesItsObjectAfterItsSafeCheckTime) {
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    auto* check = panel->AddComponent<LoadingPanelSafeCheckSystem>();
    // The two waits add up to 20.1 seconds, so the panel has to disappear between them.
    StepSeconds(19.9f);
    EXPECT_TRUE(panel->ActiveSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FLOAT_EQ(check->SafeCheckTimer(), 0.0f);
    panel->SetActive(true);
    // Without the reset to 0, the time from the first showing would still count and hide the panel
    // at once.
    StepSeconds(10.0f);
    EXPECT_TRUE(panel->ActiveSelf()) << "the timer restarts when shown again";
}

WORLD_TEST(LoadingPanel, TheAuthoredSpriteListGivesAListedMapsBackgroundForAnyName) {
    const auto list = LoadingPanelSpriteList::Load(engine::Assets::Current()->ReadJson(LoadingPanelSpriteList::kAssetPath),
                                                   LoadingPanelSpriteList::kAssetPath);
    ASSERT_TRUE(list.has_value());
    // A changeable copy is needed because drawing a sprite records it in the list.
    LoadingPanelSpriteList sprites = *list;
    std::vector<std::string> all;
    // Gathers the backgrounds of all maps, because an unknown name may be answered with any of
    // them, while a listed name must stay within its own map.
    for (const auto& preview : sprites.LoadingMapPreviews) all.insert(all.end(), preview.MapSprites.begin(), preview.MapSprites.end());
    const auto& harbor = sprites.LoadingMapPreviews[0].MapSprites;
    // The choice is random, so it is repeated; a single draw could land on a right sprite by luck.
    for (int i = 0; i < 20; ++i) {
        const std::string mine = sprites.GetRandomSpriteImageOf("Harbor");
        EXPECT_NE(std::find(harbor.begin(), harbor.end(), mine), harbor.end());
        const std::string any = sprites.GetRandomSpriteImageOf("Nowhere");
        EXPECT_NE(std::find(all.begin(), all.end(), any), all.end()) << any;
        EXPECT_EQ(sprites.LastBackgroundSprite, any);
    }
    // The static sprite is no random draw: it is the first background of the first map, whatever
    // was drawn before.
    EXPECT_EQ(sprites.GetStaticSprite(), harbor[0]);
    EXPECT_EQ(sprites.GetCurrentMinimap("Quarry"), "Minimap/Quarry");
}

// Each case must yield no list and also log an error that names the asset and the place in it. A
// missing map list is reported like an empty one, and one bad entry rejects the whole asset: in
// the last case entry 0 is valid, but entry 1 has no name.
WORLD_TEST(LoadingPanel, ASpriteListWithoutMapsOrBackgroundsIsALoadError) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"({"LoadingMapPreviews": []})", "Asset menu/Sprites.json: LoadingMapPreviews: expected a list of at least one map"},
        {R"({})", "Asset menu/Sprites.json: LoadingMapPreviews: expected a list of at least one map"},
        {R"({"LoadingMapPreviews": [{"MapName": "Harbor", "MapSprites": []}]})",
         "Asset menu/Sprites.json: LoadingMapPreviews[0].MapSprites: expected at least one background"},
        {R"({"LoadingMapPreviews": [{"MapName": "Harbor", "MapSprites": ["a"]}, {"MapSprites": ["b"]}]})",
         "Asset menu/Sprites.json: LoadingMapPreviews[1].MapName: expected a scene name"},
    };
    for (const auto& [json, error] : cases) {
        EXPECT_FALSE(LoadingPanelSpriteList::Load(nlohmann::json::parse(json), "menu/Sprites.json").has_value()) << json;
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, error)) << error;
    }
}

WORLD_TEST_F(MenuWorld, AnOfflineSafeCheckButtonShowsTheOverlayInsteadOfActing) {
    LoadLoadingScene();
    // The boot has to finish first, so that the first click is made with a connection and the
    // overlay hidden.
    ASSERT_TRUE(BootUntilHandOver());
    auto* button = engine::GameObject::Create("Play")->AddComponent<InternetSafeCheckButton>();
    int clicks = 0;
    button->AddClickListener([&clicks] { ++clicks; });
    button->OnPointerClick(ui::PointerEventData{});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(OverlayShown());

    platform::services::Services::LocalReachability().SetNetworkStatus(platform::services::ReachabilityStatus::Offline);
    // Gives the new status time to arrive before the second click.
    StepFrames(2);
    button->OnPointerClick(ui::PointerEventData{});
    // The count stays at 1, so the offline click never reached the listener.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(OverlayShown());
}
