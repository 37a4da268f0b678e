// The HUD layout editor in the main menu's window: a dragged control is anchored to the corner of
// the quarter it is dropped in and stays there; Default, Save and Undo switch and restore the
// layouts, with the message box when the layout in force changes.
#include "tests/menu/MenuWorld.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameSettings.h"
#include "core/ScriptLocalization.h"
#include "hud/CustomHUDPanel.h"
#include "hud/CustomHUDSettings.h"
#include "hud/HUDComponent.h"
#include "hud/HUDDragHandler.h"
#include "hud/HUDLayout.h"
#include "menu/CustomHudWindow.h"
#include "menu/InfoBoxPopup.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

using namespace torvex::test;
using UIWindowHandler::Torvex2::MainMenu::CustomHudWindow;

namespace {

// Read once after Save and again after Default, to show that going back to the default layout
// leaves the saved file unchanged.
constexpr const char* kCustomFile = "HUD_Custom_Data.dat";

// The helpers take the window as an argument instead of storing it, because the second test closes
// the editor and opens new ones, and a stored pointer would then refer to a window that is gone. A
// test opens the editor, moves a control with Drag, presses a panel button with Click and compares
// the control's data with the authored or saved layout.
class HudEditor : public MenuWorld {
protected:
    CustomHudWindow* Open() {
        EnterMainMenu();
        auto* window = Controller()->GetWindow<CustomHudWindow>(true);
        Settle();
        return window;
    }
    // The name must be that of a child of HUD/Controls, because the lookup result is dereferenced
    // without a check.
    HUDComponent& Control(CustomHudWindow* window, const char* name) {
        return *ui::FindWidget<HUDComponent>(window->GetGameObject(), std::string("HUD/Controls/") + name);
    }
    // Plays a whole gesture with one event, so begin, move and end all carry the target position.
    // There is no earlier grab point to keep an offset from, which is why the tests can expect the
    // control exactly at the drop point.
    static void Drag(HUDComponent& control, glm::vec2 to) {
        auto& handler = *control.GetGameObject()->GetComponent<HUDDragHandler>();
        ui::PointerEventData data;
        data.position = to;
        data.dragging = true;
        handler.OnBeginDrag(data);
        handler.OnDrag(data);
        handler.OnEndDrag(data);
    }
    static void Click(CustomHudWindow* window, const char* button) {
        ui::FindWidget<ui::Button>(window->GetGameObject(), std::string("Panel/") + button)->Click();
    }
    static glm::vec2 Screen() {
        const engine::Device& device = *engine::Device::Current();
        return {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
    }
    // Takes the first element of the authored layout as the fire button's, so the tests depend on
    // that order. The layout stores a flat position, and z is filled with 0 to match the
    // three-part position of the component data.
    static HUDComponentData AuthoredFire() {
        const HUDLayoutElement e = HUDLayout::Load().Elements.at(0);
        return {e.UniqueId, glm::vec3(e.AnchoredPosition, 0.0f), e.AnchorMin, e.AnchorMax};
    }
    static InfoBoxPopup& Box() { return *InfoBoxPopup::Instance(); }
};

}  // namespace

WORLD_TEST_F(HudEditor, ADropAnchorsToTheCornerOfItsQuarterAndOnACentreLineToTheCentre) {
    CustomHudWindow* window = Open();
    ASSERT_NE(window, nullptr);
    auto* panel = ui::FindWidget<CustomHUDPanel>(window->GetGameObject(), "Panel");
    HUDComponent& fire = Control(window, "FireButton");
    const glm::vec2 screen = Screen();
    // Computed from the device so that the two centre-line cases hit the line exactly. The other
    // drops are fixed numbers and fall in the intended quarters only while the screen is between
    // 600 and 3000 wide and between 200 and 1800 high.
    const glm::vec2 centre = screen * 0.5f;
    struct Case {
        glm::vec2 drop;
        glm::vec2 anchor;
    };
    // Y grows upwards, so a drop at y 900 belongs to the top. One coordinate on a centre line is
    // enough to centre both axes: (centre.x, 900) gives (0.5, 0.5), not (0.5, 1). On a screen of
    // 1920 by 1080, for example, the drop at (1500, 900) would be stored as the offset (-420,
    // -180) from the top right corner.
    const Case cases[] = {
        {{1500.0f, 900.0f}, {1.0f, 1.0f}}, {{1500.0f, 100.0f}, {1.0f, 0.0f}}, {{300.0f, 900.0f}, {0.0f, 1.0f}},
        {{300.0f, 100.0f}, {0.0f, 0.0f}},  {{centre.x, 900.0f}, {0.5f, 0.5f}}, {{1500.0f, centre.y}, {0.5f, 0.5f}},
    };
    EXPECT_FALSE(panel->IsChangeMade());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drop.x << "," << c.drop.y);
        // The same control is used for every case, so each drop starts from the anchor the
        // previous one left. The result must depend on the drop point alone.
        Drag(fire, c.drop);
        const ui::RectTransform& rect = *fire.RectTransform();
        EXPECT_EQ(rect.AnchorMin(), c.anchor);
        EXPECT_EQ(rect.AnchorMax(), c.anchor);
        // Still where it was dropped: a fixed offset from its corner of the screen.
        EXPECT_EQ(rect.AnchoredPosition(), c.drop - c.anchor * screen);
        // Asking also resets the answer, so the order of these two checks matters, and the second
        // leaves the panel clean for the next case.
        EXPECT_TRUE(panel->IsChangeMade());
        EXPECT_FALSE(panel->IsChangeMade()) << "the flags were cleared";
    }
    // A pointer that is not on the screen moves nothing.
    const glm::vec2 before = fire.RectTransform()->AnchoredPosition();
    auto& handler = *fire.GetGameObject()->GetComponent<HUDDragHandler>();
    ui::PointerEventData lost;
    // One coordinate that is not a number is enough to reject the event, although y is usable. Had
    // it reached the control, the comparison below would fail, since such a value is not even
    // equal to itself.
    lost.position = {std::numeric_limits<float>::quiet_NaN(), 10.0f};
    handler.OnDrag(lost);
    EXPECT_EQ(fire.RectTransform()->AnchoredPosition(), before);
}

WORLD_TEST_F(HudEditor, SaveUndoAndDefaultSwitchTheLayoutInForceAndTellThePlayer) {
    CustomHudWindow* window = Open();
    ASSERT_NE(window, nullptr);
    HUDComponent& fire = Control(window, "FireButton");
    EXPECT_EQ(GameSettings::CurrentHUDType(), HUDType::DEFAULT) << "the editor's HUD was the first one";
    EXPECT_EQ(fire.HUDComponentData(), AuthoredFire());
    const std::string defaultFile = engine::DataFiles::Current()->ReadAll("HUD_Default_Data.dat").value_or("");
    // Only the first line is compared, because the fire button's record comes first in the file.
    EXPECT_EQ(defaultFile.substr(0, defaultFile.find('\n')), CustomHUDSettings::SerializeHUDData(AuthoredFire()));

    // Undo drops an unsaved move.
    Drag(fire, {300.0f, 100.0f});
    Click(window, "UndoButton");
    EXPECT_EQ(fire.HUDComponentData(), AuthoredFire());
    EXPECT_FALSE(Box().IsActive());

    // Save writes and applies the custom layout and puts it in force.
    Drag(fire, {300.0f, 100.0f});
    // Taken before Save, so that the check after it shows that writing and applying the layout did
    // not shift the control.
    const HUDComponentData saved = fire.HUDComponentData();
    Click(window, "SaveButton");
    EXPECT_EQ(GameSettings::CurrentHUDType(), HUDType::CUSTOM);
    EXPECT_EQ(fire.HUDComponentData(), saved);
    const std::string customFile = engine::DataFiles::Current()->ReadAll(kCustomFile).value_or("");
    // The line break is part of this comparison, so the record must be complete and terminated,
    // not merely the start of the file.
    EXPECT_EQ(customFile.substr(0, customFile.find('\n') + 1), CustomHUDSettings::SerializeHUDData(saved) + "\n");
    EXPECT_TRUE(Box().IsActive());
    EXPECT_EQ(Box()._titleText->GetText(), "HUD");
    EXPECT_EQ(Box()._descriptionText->GetText(), ScriptLocalization::MainMenu_CustomHudWindow::ChangedToCustom());
    // The box has to be hidden before the next layout change, or its being active later would
    // prove nothing.
    Box().Hide();

    Drag(fire, {1500.0f, 900.0f});
    Click(window, "UndoButton");
    EXPECT_EQ(fire.HUDComponentData(), saved) << "undo restores the layout in force";

    // Default shows the default layout, says so once, and leaves the custom file on disk.
    Click(window, "DefaultButton");
    EXPECT_EQ(GameSettings::CurrentHUDType(), HUDType::DEFAULT);
    EXPECT_EQ(fire.HUDComponentData(), AuthoredFire());
    EXPECT_TRUE(Box().IsActive());
    EXPECT_EQ(Box()._descriptionText->GetText(), ScriptLocalization::MainMenu_CustomHudWindow::ChangedToDefault());
    Box().Hide();
    Click(window, "DefaultButton");
    EXPECT_FALSE(Box().IsActive()) << "the default layout was in force already";
    EXPECT_EQ(engine::DataFiles::Current()->ReadAll(kCustomFile).value_or(""), customFile);

    // A new editor starts with the layout in force.
    Controller()->CloseWindow<CustomHudWindow>(0.0f);
    Settle();
    // Makes sure the old editor is really gone, so that the next one has to read its layout
    // afresh.
    ASSERT_FALSE(Controller()->IsWindowExist<CustomHudWindow>());
    CustomHudWindow* again = Controller()->GetWindow<CustomHudWindow>(true);
    Settle();
    EXPECT_EQ(Control(again, "FireButton").HUDComponentData(), AuthoredFire()) << "the default layout is in force";
    Drag(Control(again, "FireButton"), {1500.0f, 100.0f});
    // This time the custom layout is in force when the editor closes, so the third editor must
    // show the saved position and not the authored one.
    const HUDComponentData moved = Control(again, "FireButton").HUDComponentData();
    Click(again, "SaveButton");
    Controller()->CloseWindow<CustomHudWindow>(0.0f);
    Settle();
    CustomHudWindow* third = Controller()->GetWindow<CustomHudWindow>(true);
    Settle();
    EXPECT_EQ(Control(third, "FireButton").HUDComponentData(), moved);
}
