// The match loading screen made from its prefab: the bar moves one queued progress step per frame,
// a target short of full never fills, the first weapon draw or a full bar hides it, a second screen
// removes itself, and the main menu takes it away.
#include "boot/RoomLoadingCanvasTemplate.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/EventManager.h"
#include "core/events/EventLoadingProgress.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sets up the scenes, the prefab, the settings and a selected mode and map, which is what a canvas
// reads when it is made.
class LoadingCanvas : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        // The menu's scenes stand empty here; the canvas only needs their build indices.
        for (const char* name : {"Init", "Loading", "MainMenu", "Harbor"}) World().Scenes().AddScene(name, [](engine::World&) {});
        RoomLoadingCanvasTemplate::Register(World().GetPrefabs());
        // The settings must exist before the mode and map are chosen on them, and both choices
        // must be made before Make, since the canvas shows the selected map.
        SettingsList::AddSettingsInitter();
        GameModeSettings& modes = Settings<GameModeSettings>::Instance();
        modes.ChangeSelectedGameMode(GameModeTypes::TDM);
        modes.ChangeSelectedMapDetails("Harbor");
    }
    // The returned pointer does not own the canvas. Tests in which the canvas may be destroyed
    // hold it in a Ref instead, which then turns false.
    RoomLoadingCanvas* Make() {
        engine::GameObject* object = World().Instantiate(RoomLoadingCanvasTemplate::kName);
        return object->GetComponent<RoomLoadingCanvas>();
    }
    // The value is in percent of the bar and is added to the target: 10 raises it by 0.1.
    static void Progress(float value) {
        EventManager::Send(EventLoadingProgress::Create(LoadingProgressType::CharacterInstantiating, value));
    }
    static float Fill(const RoomLoadingCanvas& canvas) { return canvas._loadingValue->FillAmount(); }
};

WORLD_TEST_F(LoadingCanvas, OnePanelLivesShowingTheSelectedMapAndASecondRemovesItself) {
    RoomLoadingCanvas* canvas = Make();
    ASSERT_EQ(RoomLoadingCanvas::Instance(), canvas);
    const auto& map = *Settings<GameModeSettings>::Instance().SelectedMapSettings;
    EXPECT_EQ(canvas->_mapNameText->GetText(), map.Name);
    EXPECT_EQ(canvas->_minimapImage->SpriteName(), map.MinimapSprite);
    // The background is one of the map's previews and which one is not fixed, so the check is for
    // membership in the list.
    EXPECT_NE(std::find(map.Previews.begin(), map.Previews.end(), canvas->_backgroundImage->SpriteName()), map.Previews.end());
    EXPECT_FLOAT_EQ(canvas->TargetValue(), 0.1f) << "the bar starts toward a tenth";
    // The speed is drawn when the canvas is made, so only its range of 1 to 4 can be checked.
    EXPECT_GE(canvas->RandomSpeed(), 1.0f);
    EXPECT_LE(canvas->RandomSpeed(), 4.0f);
    RoomLoadingCanvas::UpdateText("Retrieving");
    StepFrames(3);

    // The copy still exists right after it is made and goes within the next frame. A Ref can be
    // asked afterwards whether its object is alive, which a raw pointer could not.
    engine::Ref<RoomLoadingCanvas> second(Make());
    RoomLoadingCanvas::UpdateText("Still the first");
    StepFrames(1);
    EXPECT_FALSE(second) << "the copy removed itself";
    EXPECT_EQ(RoomLoadingCanvas::Instance(), canvas);
    EXPECT_FLOAT_EQ(canvas->TargetValue(), 0.1f) << "the copy changed nothing of the first";
    EXPECT_EQ(canvas->_loadingText->GetText(), "Still the first");
}

WORLD_TEST_F(LoadingCanvas, StepsQueuedInOneFrameMoveTheTargetOnePerFrame) {
    RoomLoadingCanvas* canvas = Make();
    StepFrames(1);
    Progress(10.0f);
    Progress(20.0f);
    Progress(30.0f);
    EXPECT_EQ(canvas->QueuedSteps(), 3u);
    // The target starts at 0.1 and takes one queued step per frame: plus 0.1 is 0.2, plus 0.2 is
    // 0.4, plus 0.3 is 0.7. Taking the whole queue at once would show 0.7 in the first frame.
    for (const float target : {0.2f, 0.4f, 0.7f}) {
        StepFrames(1);
        EXPECT_FLOAT_EQ(canvas->TargetValue(), target);
        EXPECT_EQ(canvas->CurrentEvent().Type, LoadingProgressType::CharacterInstantiating);
    }
    EXPECT_EQ(canvas->QueuedSteps(), 0u);
}

WORLD_TEST_F(LoadingCanvas, ABarShortOfTheTopNeverFillsAndTheFirstWeaponDrawHidesIt) {
    RoomLoadingCanvas* canvas = Make();
    Progress(75.0f);  // 0.85 in all
    // Half a minute is long enough for the bar to pass its target of 0.85 and creep on. It must
    // still stay below 1, because a full bar would hide the canvas by itself.
    StepSeconds(30.0f);
    EXPECT_LT(Fill(*canvas), 1.0f);
    EXPECT_GT(Fill(*canvas), 0.85f);
    EXPECT_TRUE(canvas->GetGameObject()->ActiveSelf());

    // The event carries no weapon here; its arrival is enough to hide the canvas.
    EventManager::Send(EventStartWeaponSwitch::Create(nullptr));
    EXPECT_TRUE(canvas->GetGameObject()->ActiveSelf()) << "it hides at the end of the frame";
    StepFrames(1);
    EXPECT_FALSE(canvas->GetGameObject()->ActiveSelf());
    // Hidden, it takes no steps; a status text is only kept.
    Progress(50.0f);
    EXPECT_EQ(canvas->QueuedSteps(), 0u);
    RoomLoadingCanvas::UpdateText("Kept");
    EXPECT_EQ(RoomLoadingCanvas::Text(), "Kept");
    EXPECT_EQ(RoomLoadingCanvas::Instance(), canvas) << "it lives on, hidden";
}

WORLD_TEST_F(LoadingCanvas, AFullBarHidesTheCanvasAfterItsHold) {
    RoomLoadingCanvas* canvas = Make();
    Progress(90.0f);
    // The starting 0.1 and the 90 percent add up to a full bar. The fill has to reach exactly 1,
    // as a value just short of it would keep the canvas up.
    ASSERT_TRUE(StepUntil([&] { return Fill(*canvas) == 1.0f; }, 600));
    // The two steps check 0.2 s before and 0.2 s after the end of the hold, which leaves room for
    // the length of a frame.
    StepSeconds(RoomLoadingCanvas::kFullHoldSeconds - 0.2f);
    EXPECT_TRUE(canvas->GetGameObject()->ActiveSelf());
    StepSeconds(0.4f);
    EXPECT_FALSE(canvas->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(LoadingCanvas, TheMatchKeepsItAndTheMainMenuTakesItEvenWhileItRuns) {
    engine::Ref<RoomLoadingCanvas> canvas(Make());
    // The canvas must outlive this scene change, since it covers the loading of the match.
    World().Scenes().LoadScene("Harbor");
    StepFrames(2);
    ASSERT_TRUE(canvas);
    // Hidden in the match, and its cover over the way back.
    EventManager::Send(EventStartWeaponSwitch::Create(nullptr));
    StepFrames(2);
    ASSERT_FALSE(canvas->GetGameObject()->ActiveSelf());
    // Works on a hidden canvas: it makes the object active again and turns on the full cover for
    // the way out.
    RoomLoadingCanvas::OpenExitPanel();
    EXPECT_TRUE(canvas->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(canvas->_fullHide->ActiveSelf());
    World().Scenes().LoadScene("MainMenu");
    StepFrames(2);
    EXPECT_FALSE(canvas);
    // TryInstance gives null once the canvas is gone, so it is the call to use when there may be
    // none.
    EXPECT_EQ(RoomLoadingCanvas::TryInstance(), nullptr);

    // A canvas hidden when the menu comes back goes as well, so the next match gets its own.
    engine::Ref<RoomLoadingCanvas> next(Make());
    // This canvas is inactive when the menu loads, so its removal cannot depend on updates that
    // run only while it is shown.
    EventManager::Send(EventStartWeaponSwitch::Create(nullptr));
    StepFrames(2);
    World().Scenes().LoadScene("MainMenu");
    StepFrames(2);
    EXPECT_FALSE(next);
}

WORLD_TEST_F(LoadingCanvas, AFloodOfStepsIsBoundedAndLoggedOnce) {
    RoomLoadingCanvas* canvas = Make();
    // No frame passes inside the loop, so nothing is taken from the queue. The last ten steps find
    // it full and are dropped, with one log entry for all of them.
    for (size_t i = 0; i < RoomLoadingCanvas::kMaxQueuedSteps + 10; ++i) Progress(0.0f);
    EXPECT_EQ(canvas->QueuedSteps(), RoomLoadingCanvas::kMaxQueuedSteps);
    EXPECT_EQ(Logs().CountContaining("too many progress steps"), 1);
}

}  // namespace
