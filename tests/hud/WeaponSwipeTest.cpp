#include <gtest/gtest.h>

#include "core/events/EventTryReload.h"
#include "hud/RoomUI.h"
#include "hud/WeaponSwipe.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Widgets.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

namespace {

class Swipe : public torvex::test::LoadoutWorld {
protected:
    WeaponSwipe& Area() {
        return *ui::FindWidget<WeaponSwipe>(Scene().Screen->GetGameObject(), "HUD/WeaponSwipe");
    }

    // Touch down, a first drag movement at `from`, more movement, and the release at `to`.
    void Drag(glm::vec2 from, glm::vec2 to) {
        WeaponSwipe& area = Area();
        ui::PointerEventData data;
        area.OnBeginDrag(data);
        data.position = from;
        area.OnDrag(data);
        data.position = (from + to) * 0.5f + glm::vec2(500.0f, 0.0f);  // a detour changes nothing
        area.OnDrag(data);
        data.position = to;
        area.OnPointerUp(data);
        area.OnEndDrag(data);
    }

    void FinishSwitch() { ASSERT_TRUE(StepUntil([this] { return !Loadout().Switching(); })); }
};

}  // namespace

WORLD_TEST_F(Swipe, OnlyAHorizontalTravelOfMoreThanATwentiethOfTheWidthSwitches) {
    StartMatch();
    FinishSwitch();
    ASSERT_EQ(Loadout().EquippedSlot(), SlotTypes::Primary);
    // 5 % of 1920 is 96 pixels, measured from the first drag movement.
    Drag({100.0f, 500.0f}, {196.0f, 500.0f});
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Primary);
    Drag({100.0f, 100.0f}, {100.0f, 900.0f});
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Primary);
    EXPECT_FALSE(Loadout().Reloading);
    // To the right: the previous weapon of the list; to the left: the next.
    Drag({100.0f, 500.0f}, {197.0f, 500.0f});
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Secondary);
    FinishSwitch();
    Drag({500.0f, 500.0f}, {300.0f, 500.0f});
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Primary);
}

WORLD_TEST_F(Swipe, ATapWithoutADragReloads) {
    StartMatch();
    FinishSwitch();
    torvex::test::BusRecorder<EventTryReload, int> asked([](const EventTryReload&) { return 1; });
    Drag({100.0f, 500.0f}, {400.0f, 500.0f});
    EXPECT_TRUE(asked.Seen().empty());
    WeaponSwipe& area = Area();
    area.OnBeginDrag({});
    area.OnPointerUp({});
    area.OnEndDrag({});
    EXPECT_EQ(asked.Seen().size(), 1u);
}
