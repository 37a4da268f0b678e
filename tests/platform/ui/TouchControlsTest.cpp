/*
 * Drives the on-screen controls by calling their pointer handlers with hand-made events, then
 * reads the outcome from VirtualInput, the store of named axes and buttons that the controls write
 * to. A control follows the pointer id that pressed or began dragging it and ignores other ids
 * until that one lets go. Time passes only when a test steps frames, which matters for the look
 * axes, cleared after a frame, and for the stick's fade.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/AxisButton.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VirtualInput.h"
#include "tests/support/WorldFixture.h"

namespace {

// Positions are screen pixels. The pointer id defaults to 0, so calls that leave it out all speak
// for the same finger.
ui::PointerEventData At(float x, float y, int32_t pointer = 0, glm::vec2 delta = {0, 0}) {
    ui::PointerEventData data;
    data.pointerId = pointer;
    data.position = {x, y};
    data.delta = delta;
    return data;
}

WORLD_TEST(TouchControls, TheJoystickCentresOnTheTouchAndWritesItsAxes) {
    auto* stick = engine::GameObject::Create("Stick")->AddComponent<ui::FloatingJoystick>();
    // The touch point becomes the centre, and later drags are measured from it.
    stick->OnPointerDown(At(300, 200));
    EXPECT_EQ(stick->Centre(), glm::vec2(300, 200));
    struct Case {
        glm::vec2 finger;
        glm::vec2 direction;
    };
    // Offsets over the radius of 100; past it the direction keeps length 1.
    for (const Case c : {Case{{350, 200}, {0.5f, 0}}, Case{{300, 100}, {0, -1}}, Case{{600, 600}, {0.6f, 0.8f}}}) {
        // The finger at (600, 600) is (300, 400) from the centre, a length of 500. That is past
        // the radius, so the offset is divided by its own length, giving (0.6, 0.8); (350, 200) is
        // within it and gives 50 / 100 = 0.5.
        stick->OnDrag(At(c.finger.x, c.finger.y));
        EXPECT_NEAR(ui::VirtualInput::GetAxis("Horizontal"), c.direction.x, 1e-5f);
        EXPECT_NEAR(ui::VirtualInput::GetAxis("Vertical"), c.direction.y, 1e-5f);
    }
    // Another finger neither moves nor releases it; its own release does.
    stick->OnDrag(At(300, 300, 1));
    stick->OnPointerUp(At(300, 300, 1));
    EXPECT_TRUE(stick->Held());
    // The release zeroes both axes although the finger is still far from the centre.
    stick->OnPointerUp(At(600, 600));
    EXPECT_EQ(ui::VirtualInput::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(ui::VirtualInput::GetAxis("Vertical"), 0.0f);
}

WORLD_TEST(TouchControls, VirtualInputIsPerWorldBoundedAndRefusesBadValues) {
    ui::VirtualInput::SetAxis("Horizontal", 3.0f);
    EXPECT_EQ(ui::VirtualInput::GetAxis("Horizontal"), 1.0f);
    // A NaN is dropped and the earlier 1 stays; it is neither stored nor turned into 0.
    ui::VirtualInput::SetAxis("Horizontal", std::nanf(""));
    EXPECT_EQ(ui::VirtualInput::GetAxis("Horizontal"), 1.0f);
    ui::VirtualInput::SetButton("Jump", true);
    EXPECT_TRUE(ui::VirtualInput::GetButton("Jump"));
    EXPECT_FALSE(ui::VirtualInput::GetButton("Crouch"));
    // The name numbered kMaxNames comes after at least kMaxNames others, so it finds no room. The
    // five or more refusals share a single log message.
    for (size_t i = 0; i < ui::VirtualInput::kMaxNames + 5; ++i) ui::VirtualInput::SetButton("B" + std::to_string(i), true);
    EXPECT_FALSE(ui::VirtualInput::GetButton("B" + std::to_string(ui::VirtualInput::kMaxNames)));
    EXPECT_EQ(Logs().CountContaining("too many names"), 1);
    // The values belong to the world, so a new one starts with no axis moved and no button held.
    RestartWorld();
    EXPECT_EQ(ui::VirtualInput::GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(ui::VirtualInput::GetButton("Jump"));
}

WORLD_TEST(TouchControls, TheLookAreaPutsTheFramesDragOnTheLookAxesUnscaledForOneFrame) {
    World().GetDevice().screenWidth = 960;
    World().GetDevice().screenHeight = 540;
    auto* area = engine::GameObject::Create("Look")->AddComponent<ui::LookArea>();
    StepFrames(1);
    area->OnBeginDrag(At(100, 100));
    area->OnDrag(At(110, 100, 0, {10, -4}));
    area->OnDrag(At(115, 100, 0, {5, 0}));
    area->OnDrag(At(0, 0, 1, {500, 500}));  // another finger
    // Screen pixels, and not bounded like a stick's axis: scaling is the reader's.
    EXPECT_EQ(ui::VirtualInput::GetAxis("Mouse X"), 15.0f);
    EXPECT_EQ(ui::VirtualInput::GetAxis("Mouse Y"), -4.0f);
    StepFrames(1);
    EXPECT_EQ(ui::VirtualInput::GetAxis("Mouse X"), 0.0f) << "a frame without a drag turns nothing";
    EXPECT_EQ(ui::VirtualInput::GetAxis("Mouse Y"), 0.0f);
    // One infinite component drops the whole movement, so the finite 1 beside it does not reach
    // "Mouse Y" either.
    area->OnDrag(At(120, 100, 0, {std::numeric_limits<float>::infinity(), 1}));
    EXPECT_EQ(ui::VirtualInput::GetAxis("Mouse Y"), 0.0f) << "a movement that is not finite is dropped";
    area->OnEndDrag(At(115, 100));
    EXPECT_FALSE(area->Dragging());
}

WORLD_TEST(TouchControls, AnAxisButtonHoldsItsAxisWhileTouchedAndLetsGoWhenHidden) {
    engine::GameObject* object = engine::GameObject::Create("Fire");
    auto* button = object->AddComponent<ui::AxisButton>();
    // The button remembers pointer 3 as its holder. No axis name is set here, so the press goes to
    // the default "Fire1".
    button->OnPointerDown(At(10, 10, 3));
    EXPECT_EQ(ui::VirtualInput::GetAxis("Fire1"), 1.0f);
    button->OnPointerUp(At(10, 10, 4));  // another finger
    EXPECT_EQ(ui::VirtualInput::GetAxis("Fire1"), 1.0f);
    button->OnPointerUp(At(10, 10, 3));
    EXPECT_EQ(ui::VirtualInput::GetAxis("Fire1"), 0.0f);
    button->OnPointerDown(At(10, 10, 3));
    // No OnPointerUp follows, so hiding the object has to release the axis itself, or it would
    // stay at 1.
    object->SetActive(false);
    EXPECT_EQ(ui::VirtualInput::GetAxis("Fire1"), 0.0f) << "a hidden button holds nothing";
}

}  // namespace

namespace {

// A 1920 x 1080 screen with the stick's region on its lower-left quarter: canvas pixels from
// (-960, -540) to (0, 0). The stick is 200 x 200 and authored at (-700, -300).
struct PlacedStick {
    ui::FloatingJoystick* stick;
    ui::RectTransform* rect;
    ui::RectTransform* region;
};

// Builds either of two setups: placed gives the stick its region, both limits and the fading;
// otherwise it has no region and all four switches are off.
PlacedStick MakePlacedStick(bool placed) {
    engine::GameObject* regionObject = engine::GameObject::Create("StickRegion");
    auto* region = regionObject->AddComponent<ui::RectTransform>();
    // The position is the middle of the region: -480 plus or minus 480 spans -960 to 0, and -270
    // plus or minus 270 spans -540 to 0.
    region->SetAnchoredPosition({-480, -270});
    region->SetSizeDelta({960, 540});
    engine::GameObject* stickObject = engine::GameObject::Create("Stick");
    auto* rect = stickObject->AddComponent<ui::RectTransform>();
    rect->SetAnchoredPosition({-700, -300});
    rect->SetSizeDelta({200, 200});
    auto* stick = stickObject->AddComponent<ui::FloatingJoystick>();
    stick->SetTargetRegion(placed ? region : nullptr);
    stick->keepInsideRegion = stick->keepInsideCanvas = stick->fadeOutOnRelease = stick->startFadedOut = placed;
    // Comes after the switches are set, so that the starting state, such as an alpha of 0, follows
    // them.
    stick->Reset();
    return {stick, rect, region};
}

}  // namespace

WORLD_TEST(TouchControls, AFloatingStickFollowsTheFingerInsideItsRegionAndFades) {
    PlacedStick s = MakePlacedStick(true);
    EXPECT_EQ(s.stick->Alpha(), 0.0f) << "starts faded out";
    struct Case {
        glm::vec2 finger;  // screen pixels
        glm::vec2 placed;  // canvas pixels
    };
    // Inside the region the stick centres on the finger, kept 100 px (its half size) from the edges.
    for (const Case c : {Case{{400, 300}, {-560, -240}}, Case{{10, 10}, {-860, -440}}, Case{{950, 530}, {-100, -100}}}) {
        // Canvas pixels are screen pixels less half the screen: (400, 300) - (960, 540) = (-560,
        // -240). The finger at (10, 10) maps to (-950, -530) and is pushed in to -960 + 100 = -860
        // and -540 + 100 = -440; (950, 530) maps to (-10, -10) and is held at -100.
        s.stick->OnPointerDown(At(c.finger.x, c.finger.y));
        EXPECT_TRUE(s.stick->Held());
        EXPECT_EQ(s.rect->AnchoredPosition(), c.placed) << c.finger.x << "," << c.finger.y;
        EXPECT_EQ(s.stick->Alpha(), 1.0f);
        s.stick->OnPointerUp(At(c.finger.x, c.finger.y));
    }
    // Released, it fades out over a quarter second.
    StepSeconds(0.1f);
    // After 0.1 of the 0.25 seconds the stick is partly visible; the next step brings the total to
    // 0.4, past the end.
    EXPECT_GT(s.stick->Alpha(), 0.0f);
    EXPECT_LT(s.stick->Alpha(), 1.0f);
    StepSeconds(0.3f);
    EXPECT_EQ(s.stick->Alpha(), 0.0f);
    // A touch outside the region is not the stick's.
    s.stick->OnPointerDown(At(1500, 300));
    EXPECT_FALSE(s.stick->Held());
    // The refused touch leaves the stick where the last accepted one put it.
    EXPECT_EQ(s.rect->AnchoredPosition(), glm::vec2(-100, -100));
}

WORLD_TEST(TouchControls, AFixedStickStaysWhereItWasPlacedAndShown) {
    PlacedStick s = MakePlacedStick(false);
    EXPECT_EQ(s.stick->Alpha(), 1.0f);
    s.stick->OnPointerDown(At(400, 300));
    // The rectangle does not move, yet the offset counts from the touch point: (450 - 400) / 100 =
    // 0.5.
    s.stick->OnDrag(At(450, 300));
    EXPECT_NEAR(ui::VirtualInput::GetAxis("Horizontal"), 0.5f, 1e-5f);
    s.stick->OnPointerUp(At(450, 300));
    StepSeconds(0.5f);
    EXPECT_EQ(s.rect->AnchoredPosition(), glm::vec2(-700, -300));
    EXPECT_EQ(s.stick->Alpha(), 1.0f);
    // A reset lets go of a held finger.
    s.stick->OnPointerDown(At(400, 300));
    s.stick->OnDrag(At(400, 400));
    // Resetting must also clear the axis the drag wrote, since no release from this finger
    // follows.
    s.stick->Reset();
    EXPECT_FALSE(s.stick->Held());
    EXPECT_EQ(ui::VirtualInput::GetAxis("Vertical"), 0.0f);
}
