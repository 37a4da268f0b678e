// Delayed calls, anchor and pivot presets, and the small shared helpers.
#include "core/ComponentExtensions.h"
#include "core/SceneObjectExtensions.h"
#include "core/SharedExtensions.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the frame and the hook in which things happen.
class Recorder : public engine::Script {
public:
    // Entries are in the order in which things happened, each ending in the frame number, so one
    // comparison covers both the order and the frame.
    std::vector<std::string> events;
    bool invokeAtEndOfFrame = false;

    void Update() override {
        if (!invokeAtEndOfFrame) return;
        // Cleared before anything else, so a request is served once. Otherwise the second frame
        // stepped by the test would queue another call.
        invokeAtEndOfFrame = false;
        // The form without a delay waits for the end of the frame. Frame() is evaluated when the
        // lambda runs, so the entry names the frame of the call, not that of the request.
        ComponentExtensions::Invoke(*this, [this] { events.push_back("end of frame " + Frame()); });
        // Pushed after Invoke. If Invoke ran its function on the spot, "end of frame" would come
        // ahead of this entry.
        events.push_back("update " + Frame());
    }
    void LateUpdate() override {
        // Stays silent until Update has recorded something, which keeps the idle first frame out
        // of the list.
        if (!events.empty()) events.push_back("late update " + Frame());
    }
    static std::string Frame() { return std::to_string(engine::Time::frameCount()); }
};

}  // namespace

WORLD_TEST(ComponentExtensions, ADelayedCallNeverRunsInsideTheCallAndFollowsTheTimeScale) {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
    int calls = 0;
    // A delay of zero still defers the call: the counter must be 0 on return and 1 after the next
    // frame.
    ComponentExtensions::Invoke(
        *recorder, [&] { ++calls; }, 0.0f);
    EXPECT_EQ(calls, 0);
    StepFrames(1);
    EXPECT_EQ(calls, 1);
    StepFrames(3);
    EXPECT_EQ(calls, 1) << "once";

    // At half speed a delay of 1 second needs 2 real seconds. After 1.5 the scaled time is 0.75
    // and nothing has run; 0.6 more makes 2.1, or 1.05 scaled, and the call is due.
    World().SetTimeScale(0.5f);
    ComponentExtensions::Invoke(
        *recorder, [&] { ++calls; }, 1.0f);
    StepSeconds(1.5f);
    EXPECT_EQ(calls, 1);
    StepSeconds(0.6f);
    EXPECT_EQ(calls, 2);
}

WORLD_TEST(ComponentExtensions, ADelayedCallDiesWithItsComponentsObject) {
    auto* deactivated = engine::GameObject::Create("Deactivated")->AddComponent<Recorder>();
    auto* destroyed = engine::GameObject::Create("Destroyed")->AddComponent<Recorder>();
    int calls = 0;
    ComponentExtensions::Invoke(
        *deactivated, [&] { ++calls; }, 0.5f);
    ComponentExtensions::Invoke(
        *destroyed, [&] { ++calls; }, 0.5f);
    // The destroyed object has both kinds of call pending, a timed one and one for the end of the
    // frame. Neither may run.
    ComponentExtensions::Invoke(*destroyed, [&] { ++calls; });
    deactivated->GetGameObject()->SetActive(false);
    engine::Destroy(destroyed->GetGameObject());
    StepSeconds(1.0f);
    // Activating the object again must not revive its call. Another full second passes, twice the
    // original delay, so a call that was merely paused would show up.
    deactivated->GetGameObject()->SetActive(true);
    StepSeconds(1.0f);
    EXPECT_EQ(calls, 0);
}

WORLD_TEST(ComponentExtensions, AnEndOfFrameCallRunsAfterTheFramesLateUpdate) {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
    // One idle frame first, which is why the recorded numbers begin at 2. The flag is then seen by
    // the Update of frame 2, and frame 3 adds only its late update.
    StepFrames(1);
    recorder->invokeAtEndOfFrame = true;
    StepFrames(2);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"update 2", "late update 2", "end of frame 2", "late update 3"}));
}

WORLD_TEST(ComponentExtensions, SetAnchorKeepsTheRectangleInPlace) {
    // Preset and pivot are the input; the anchors and the position are what SetAnchor must
    // produce.
    struct Case {
        AnchorPresets preset;
        glm::vec2 pivot;
        glm::vec2 anchorMin, anchorMax, position;
    };
    // Parent 200 x 100; the child starts anchored at the parent's centre, 10 right and 20 up.
    const Case cases[] = {
        {AnchorPresets::TopLeft, {0.5f, 0.5f}, {0, 1}, {0, 1}, {110, -30}},
        {AnchorPresets::BottonCenter, {0.5f, 0.5f}, {0.5f, 0}, {0.5f, 0}, {10, 70}},
        {AnchorPresets::BottomRight, {0.5f, 0.5f}, {1, 0}, {1, 0}, {-90, 70}},
        {AnchorPresets::HorStretchTop, {0.5f, 0.5f}, {0, 1}, {1, 1}, {10, -30}},
        {AnchorPresets::VertStretchLeft, {0.5f, 0.5f}, {0, 0}, {0, 1}, {110, 20}},
        {AnchorPresets::StretchAll, {0.5f, 0.5f}, {0, 0}, {1, 1}, {10, 20}},
        {AnchorPresets::StretchAll, {0.0f, 0.0f}, {0, 0}, {1, 1}, {110, 70}},
        {AnchorPresets::TopRight, {0.0f, 1.0f}, {1, 1}, {1, 1}, {-90, -30}},
        {AnchorPresets::BottomStretch, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}},
        {static_cast<AnchorPresets>(17), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}},
    };
    engine::GameObject* parent = ui::Widgets::Create("Parent");
    parent->GetComponent<ui::RectTransform>()->SetSizeDelta({200, 100});
    auto* rect = ui::Widgets::Create("Child", parent)->GetComponent<ui::RectTransform>();
    for (const Case& c : cases) {
        // The same child serves all cases, so each one starts by undoing what the previous preset
        // changed.
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetPivot(c.pivot);
        rect->SetAnchoredPosition({10, 20});
        ComponentExtensions::SetAnchor(*rect, c.preset);
        // Converted to a number so that a failure can print which case it belongs to; the last row
        // has no name to print.
        const auto preset = static_cast<int>(c.preset);
        EXPECT_EQ(rect->AnchorMin(), c.anchorMin) << preset;
        EXPECT_EQ(rect->AnchorMax(), c.anchorMax) << preset;
        // The pivot lies 110 right and 70 up from the parent's lower left corner, and the new
        // position is that point minus the anchor point. For TopLeft the anchor point is (0, 100),
        // giving (110, -30). For stretched anchors the pivot picks the point between them:
        // StretchAll measures from (100, 50) with a centred pivot and from (0, 0) with a pivot of
        // zero, hence (10, 20) and (110, 70). BottomStretch and the value 17 change nothing.
        EXPECT_EQ(rect->AnchoredPosition(), c.position) << preset;
        EXPECT_EQ(rect->Pivot(), c.pivot) << preset;
    }
}

WORLD_TEST(ComponentExtensions, SetPivotTakesThePresetAndIgnoresUnknownValues) {
    auto* rect = ui::Widgets::Create("Rect")->GetComponent<ui::RectTransform>();
    ComponentExtensions::SetPivot(*rect, PivotPresets::BottomCenter);
    EXPECT_EQ(rect->Pivot(), glm::vec2(0.5f, 0.0f));
    ComponentExtensions::SetPivot(*rect, PivotPresets::TopRight);
    EXPECT_EQ(rect->Pivot(), glm::vec2(1.0f, 1.0f));
    // 9 is not a known preset, so the pivot must keep the value from the call before.
    ComponentExtensions::SetPivot(*rect, static_cast<PivotPresets>(9));
    EXPECT_EQ(rect->Pivot(), glm::vec2(1.0f, 1.0f));
}

TEST(SharedExtensions, ReplaceJoinsTheNonEmptyPieces) {
    const std::vector<char> spaceAndComma{' ', ','};
    EXPECT_EQ(SharedExtensions::Replace("Big  Chest", {' '}, "_"), "Big_Chest");
    // Splits at any of the given characters and joins what is left. The leading space, the comma
    // followed by a space and the final comma all produce empty pieces, which are dropped, leaving
    // Big, Chest and Red.
    EXPECT_EQ(SharedExtensions::Replace(" Big Chest, Red,", spaceAndComma, "_"), "Big_Chest_Red");
    EXPECT_EQ(SharedExtensions::Replace(" ,, ", spaceAndComma, "_"), "");
    EXPECT_EQ(SharedExtensions::Replace("", spaceAndComma, "_"), "");
    EXPECT_EQ(SharedExtensions::Replace("a b", {' '}, ""), "ab");
}

WORLD_TEST(SceneObjectExtensions, GetActiveLooksAtTheParents) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    engine::GameObject* child = engine::GameObject::Create("Child", parent->GetTransform());
    EXPECT_TRUE(SceneObjectExtensions::GetActive(*child));
    parent->SetActive(false);
    // Deactivating the parent leaves the child's own flag set; only the check that includes the
    // parents reports it as inactive.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(SceneObjectExtensions::GetActive(*child));
}
