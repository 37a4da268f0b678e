// The menu's shared widgets, driven by taps, drags, typing and frames.
#include <filesystem>
#include <fstream>

#include "menu/ContentSizeForceUpdater.h"
#include "menu/CurrentSceneSpritePreviewPicker.h"
#include "menu/LoadingPanelSpriteList.h"
#include "menu/PopulatedObjectBase.h"
#include "menu/SimpleDragDrop.h"
#include "platform/engine/Assets.h"
#include "menu/FocusDifferentObject.h"
#include "menu/ISpecialScrollButton.h"
#include "menu/InfoBoxPopup.h"
#include "menu/InputFieldContentSizeFitter.h"
#include "menu/RadialSlider.h"
#include "menu/SpecialScroll.h"
#include "menu/TabViewController.h"
#include "menu/TextColourReplacer.h"
#include "menu/UISelectable.h"
#include "menu/UISelector.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using torvex::test::WorldFixture;

namespace {

// A carousel item placed on the scroll view's content.
class Item : public engine::Script, public ISpecialScrollButton {
public:
    // Set by the fixture before the carousel is activated, as Position depends on it.
    engine::Ref<ui::ScrollRect> view;
    // The fixed place on the content. Position passes it through the view, so the reported
    // position moves as the content scrolls.
    glm::vec2 onContent{0.0f};
    int clicks = 0;
    std::string Name() const override { return GetGameObject()->Name(); }
    glm::vec2 Position() const override { return view->ItemPosition(onContent); }
    // Centred on the position this covers 20 units to each side, which decides whether the taps
    // below hit or miss.
    glm::vec2 Size() const override { return glm::vec2(40.0f, 40.0f); }
    void Click() override { ++clicks; }
    void Centered() override {}
};

class Carousel : public WorldFixture {
protected:
    // The root is built inactive and switched on last, so the scroll finds its view and its four
    // items in place when it starts.
    void SetUpWorld() override {
        engine::GameObject* root = ui::Widgets::Create("Carousel", nullptr, false);
        view = root->AddComponent<ui::ScrollRect>();
        // The items stand at 0, 100, 200 and 300, so the content reaches from the first to the
        // last.
        view->ContentWidth = 300.0f;
        scroll = root->AddComponent<SpecialScroll>();
        for (int i = 0; i < 4; ++i) {
            auto* item = ui::Widgets::Create("Item" + std::to_string(i), root)->AddComponent<Item>();
            item->view = view;
            item->onContent = glm::vec2(100.0f * static_cast<float>(3 - i), 0.0f);  // children in reverse order
            // Child 0 stands at 300 and child 3 at 0. Inserting at the front turns the list round,
            // so items[0] is the leftmost one.
            items.insert(items.begin(), item);
        }
        root->SetActive(true);
    }
    // Press and release happen at the same point with no drag between them, which the scroll
    // treats as a tap.
    void Tap(glm::vec2 at) {
        ui::PointerEventData data;
        data.pressPosition = at;
        data.position = at;
        scroll->OnPointerDown(data);
        scroll->OnPointerUp(data);
    }
    // Sends the events in the order of a real gesture: press, begin of drag, drag, release. A
    // negative dx is a movement to the left and selects the next item.
    void Swipe(float dx) {
        ui::PointerEventData data;
        scroll->OnPointerDown(data);
        data.delta = glm::vec2(dx, 0.0f);
        data.dragging = true;
        scroll->OnBeginDrag(data);
        scroll->OnDrag(data);
        scroll->OnPointerUp(data);
    }
    Item* Target() { return dynamic_cast<Item*>(scroll->Target()); }

    ui::ScrollRect* view = nullptr;
    SpecialScroll* scroll = nullptr;
    std::vector<Item*> items;  // by position
};

}  // namespace

WORLD_TEST_F(Carousel, TapsAndSwipesMoveTheSelectionOneItemAtATime) {
    StepFrames(1);
    ASSERT_EQ(scroll->Items().size(), 4u);
    EXPECT_EQ(scroll->Items()[0], items[0]) << "ordered by position, not by child order";
    // Selecting an item this way also clicks it, hence the count of one, which the three taps that
    // follow must not raise.
    scroll->MoveToTargetButton(items[0]);
    EXPECT_EQ(items[0]->clicks, 1);
    StepFrames(2);
    EXPECT_EQ(Target(), items[0]);

    // The first tap hits the item already selected. The second, at 50, falls into the gap between
    // 20 and 80, and the third passes above the row. None of them may click anything.
    Tap(items[0]->Position());
    Tap(glm::vec2(50.0f, 0.0f));
    Tap(glm::vec2(0.0f, 80.0f));
    EXPECT_EQ(items[0]->clicks, 1);
    EXPECT_EQ(Target(), items[0]);

    Swipe(-1.5f);
    EXPECT_EQ(Target(), items[0]) << "below the swipe threshold";
    // A movement of 2 is enough where 1.5 was not, so the limit lies between them or at 2 itself.
    Swipe(-2.0f);
    EXPECT_EQ(Target(), items[1]);
    EXPECT_EQ(items[1]->clicks, 1);
    // The selection changes at once, while the content needs several frames to bring the item to x
    // = 0.
    ASSERT_TRUE(StepUntil([this] { return std::fabs(items[1]->Position().x) < 1.0f; }, 300));
    EXPECT_EQ(Target(), items[1]) << "pulled to the centre";
    Swipe(2.0f);
    EXPECT_EQ(Target(), items[0]) << "a swipe to the right selects the previous one";

    // A tap may jump over several items, here from the first to the last, whereas a swipe goes one
    // further. The position is read at this moment because the content has moved since the start.
    Tap(items[3]->Position());
    EXPECT_EQ(items[3]->clicks, 1);
    EXPECT_EQ(Target(), items[3]);
    ASSERT_TRUE(StepUntil([this] { return std::fabs(items[3]->Position().x) < 1.0f; }, 300));
    Swipe(-2.0f);
    EXPECT_EQ(Target(), items[3]) << "nothing past the last item";
    // The refused swipe must not click the last item a second time.
    EXPECT_EQ(items[3]->clicks, 1);
}

WORLD_TEST_F(Carousel, AnInstantMoveSetsThePositionByIndex) {
    StepFrames(1);
    scroll->MoveToTargetButtonInstant(2.0f);
    // The expected position is the index divided by the number of items, 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 0.5f);
    EXPECT_EQ(scroll->FindIndex(), 2);
    // Unlike MoveToTargetButton, the instant move does not click the item, and it leaves no speed
    // that could carry the content further.
    EXPECT_EQ(items[2]->clicks, 0);
    EXPECT_EQ(view->Velocity(), glm::vec2(0.0f));
}

WORLD_TEST(Widgets, TheRadialSliderClampsAndWritesItsValueInTheLanguagesFormat) {
    engine::GameObject* object = ui::Widgets::Create("Gauge");
    auto* slider = object->AddComponent<RadialSlider>();
    slider->TargetImage = object->AddComponent<ui::Image>();
    slider->TargetText = ui::Widgets::Create("Text", object)->AddComponent<ui::Text>();
    // With the maximum still at 100 the value is cut to 100, which fills the gauge completely.
    slider->SetValue(150.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 100.0f);
    EXPECT_EQ(slider->TargetText->GetText(), "100.00");
    EXPECT_FLOAT_EQ(slider->TargetImage->FillAmount(), 1.0f);
    // The limit has to be raised before the value is set, or 1234.5 would be cut to 100 as well.
    slider->MaxValue = 2000.0f;
    slider->SetValue(1234.5f);
    EXPECT_EQ(slider->TargetText->GetText(), "1,234.50");
    slider->SetValue(-3.0f);
    EXPECT_EQ(slider->TargetText->GetText(), "0.00");
    EXPECT_FLOAT_EQ(slider->TargetImage->FillAmount(), 0.0f);
}

WORLD_TEST(Widgets, AnInputFieldIsAsWideAsItsTextAndNeverBelowTheMinimum) {
    engine::GameObject* object = ui::Widgets::Create("Name", nullptr, false);
    auto* rect = object->GetComponent<ui::RectTransform>();
    // Starts narrower than the minimum of 60, so that the change on activation can be seen; the
    // height of 30 must stay untouched.
    rect->SetSizeDelta(glm::vec2(40.0f, 30.0f));
    auto* field = object->AddComponent<ui::InputField>();
    field->textComponent = ui::Widgets::Create("Text", object)->AddComponent<ui::Text>();
    field->SetCharacterLimit(25);
    object->AddComponent<InputFieldContentSizeFitter>();
    object->SetActive(true);
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(60.0f, 30.0f));
    field->Type("");
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(60.0f, 30.0f));
    field->Type("abcdefghijkl");  // 12 characters of font size 14
    // 12 characters at 7 units, half the font size, plus 10 give 94, which is above the minimum of
    // 60.
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(12 * 7.0f + 10.0f, 30.0f));
    // The limit of 25 cuts the text.
    field->Type(std::string(40, 'x'));
    EXPECT_EQ(field->GetText().size(), 25u);
    // The width must also shrink again after a long text, down to the minimum.
    field->Type("");
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(60.0f, 30.0f));
}

WORLD_TEST(Widgets, ASecondMessageReplacesTheFirstAndTheCloseButtonHidesIt) {
    engine::GameObject* object = ui::Widgets::Create("InfoBox", nullptr, false);
    auto* box = object->AddComponent<InfoBoxPopup>();
    engine::GameObject* panel = ui::Widgets::Create("Box", object);
    // The box shows and hides this child, so the component's own object stays active and remains
    // reachable through Instance.
    box->_parentGO = panel;
    box->_titleText = ui::Widgets::Create("Title", panel)->AddComponent<ui::Text>();
    box->_descriptionText = ui::Widgets::Create("Text", panel)->AddComponent<ui::Text>();
    // Activation registers the instance and leaves the panel hidden, as the two checks below
    // expect.
    object->SetActive(true);
    EXPECT_EQ(InfoBoxPopup::Instance(), box);
    EXPECT_FALSE(box->IsActive());
    box->Show("One", "first");
    // There is no Hide in between: the second message overwrites the first and is not queued
    // behind it.
    box->Show("Two", "second");
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(box->_titleText->GetText(), "Two");
    EXPECT_EQ(box->_descriptionText->GetText(), "second");
    // A static call without a box argument; it has to reach the box through Instance.
    InfoBoxPopup::OnSocialLoginError();
    EXPECT_EQ(box->_titleText->GetText(), "Error");
    box->Hide();
    EXPECT_FALSE(box->IsActive());
    // Without a panel Show must return before it writes, so the texts of the last message remain.
    box->_parentGO = nullptr;
    box->Show("Three", "third");
    EXPECT_EQ(box->_titleText->GetText(), "Error") << "no root: nothing shown";
}

WORLD_TEST(Widgets, TheColourReplacerWritesColoursIntoTheTextAgainAfterALanguageChange) {
    const std::filesystem::path folder = DataDir() / "loc";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the table is completely on
    // disk before a language is loaded.
    std::ofstream(folder / "English.json") << R"({"Offer": "Get {gold} now"})";
    std::ofstream(folder / "French.json") << R"({"Offer": "Obtenez {gold}"})";
    platform::services::Localization::SetTableFolder(folder.string());

    engine::GameObject* object = ui::Widgets::Create("Offer", nullptr, false);
    auto* text = object->AddComponent<ui::Text>();
    text->SetText("Get {gold} now, {gold}!");
    auto* replacer = object->AddComponent<TextColourReplacer>();
    replacer->_colourAndTexts = {{"{gold}", glm::vec4(1.0f, 0.2f, 0.0f, 0.5f)}};
    object->SetActive(true);
    // The channels are written as two hex digits: 1.0 is FF, 0.2 is 51 or 33, and 0 is 00. The
    // alpha of 0.5 is left out, and both placeholders are replaced.
    EXPECT_EQ(text->GetText(), "Get #FF3300 now, #FF3300!");

    // This object is active from the start, so the replacer wakes before it has colours or a text.
    // The pass at the end of the first frame makes up for that.
    engine::GameObject* late = ui::Widgets::Create("Late");
    auto* lateText = late->AddComponent<ui::Text>();
    auto* lateReplacer = late->AddComponent<TextColourReplacer>();
    lateReplacer->_colourAndTexts = {{"{gold}", glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)}};
    lateText->SetText("{gold}");
    StepFrames(1);
    EXPECT_EQ(lateText->GetText(), "#0000FF") << "once more at the end of its first frame";

    // The text of the new language, placeholder and all, is coloured on the change.
    text->SetText(platform::services::Localization::Translate("Offer"));
    ASSERT_TRUE(platform::services::Localization::SetCurrentLanguage("French"));
    // The sentence stays English: the replacer colours the text it finds and does not translate
    // it.
    EXPECT_EQ(text->GetText(), "Get #FF3300 now");
    text->SetText("Obtenez {gold}");
    ASSERT_TRUE(platform::services::Localization::SetCurrentLanguage("English"));
    EXPECT_EQ(text->GetText(), "Obtenez #FF3300");
    engine::Destroy(object);
    StepFrames(1);
    // The destroyed replacer must have given up its listening to language changes, or this call
    // would reach an object that is gone.
    EXPECT_TRUE(platform::services::Localization::SetCurrentLanguage("French")) << "a destroyed replacer is not called";
}

WORLD_TEST(Widgets, TabsAndSelectorsColourOneSelection) {
    // The tab controller creates its buttons from a template name, so the test registers a minimal
    // one with an image to colour, a button to press and a label for the title.
    World().GetPrefabs().Register("test/Tab", [](engine::GameObject& root) {
        root.AddComponent<ui::Image>();
        root.AddComponent<ui::Button>();
        ui::Widgets::Create("Label", &root)->AddComponent<ui::Text>();
    });
    auto* tabs = ui::Widgets::Create("Tabs")->AddComponent<TabViewController>();
    tabs->_buttonTemplate = "test/Tab";
    std::vector<int> ran;
    ui::Button* a = tabs->CreateTabButton("Daily", [&ran] { ran.push_back(0); }, true);
    ui::Button* b = tabs->CreateTabButton("Main", [&ran] { ran.push_back(1); }, false);
    ASSERT_NE(b, nullptr);
    auto colour = [](ui::Button* button) { return button->GetGameObject()->GetComponent<ui::Image>()->Color(); };
    EXPECT_EQ(colour(a), tabs->_selectedColor);
    EXPECT_EQ(colour(b), tabs->_unSelectedColor);
    EXPECT_EQ(b->GetGameObject()->GetComponentInChildren<ui::Text>()->GetText(), "Main");
    b->OnPointerClick(ui::PointerEventData{});
    EXPECT_EQ(colour(a), tabs->_unSelectedColor);
    EXPECT_EQ(colour(b), tabs->_selectedColor);
    // Creating the first tab as selected coloured it but did not run its action; the click on the
    // second ran that one alone.
    EXPECT_EQ(ran, std::vector<int>{1});

    engine::GameObject* group = ui::Widgets::Create("Group", nullptr, false);
    auto* selector = group->AddComponent<UISelector>();
    std::vector<engine::GameObject*> members;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* member = ui::Widgets::Create("Member", group);
        // The members get different colours, so the check can tell whether a deselected one
        // returns to its own colour and not to a common default.
        member->AddComponent<ui::Image>()->SetColor(glm::vec4(0.1f * static_cast<float>(i)));
        member->AddComponent<ui::Button>();
        member->AddComponent<UISelectable>();
        members.push_back(member);
    }
    // Activated after the members were added, so that the selector finds all three.
    group->SetActive(true);
    ASSERT_EQ(selector->Selectables().size(), 3u);
    members[1]->GetComponent<ui::Button>()->OnPointerClick(ui::PointerEventData{});
    members[2]->GetComponent<ui::Button>()->OnPointerClick(ui::PointerEventData{});
    // Selecting the third gives the second its own 0.1 back; the first was not touched and keeps
    // 0.
    EXPECT_EQ(members[1]->GetComponent<ui::Image>()->Color(), glm::vec4(0.1f));
    EXPECT_EQ(members[2]->GetComponent<ui::Image>()->Color(), selector->selectedColor);
    EXPECT_EQ(members[0]->GetComponent<ui::Image>()->Color(), glm::vec4(0.0f));

    auto* focus = ui::Widgets::Create("Focus")->AddComponent<FocusDifferentObject>();
    focus->Target = members[0];
    focus->OnPointerClick(ui::PointerEventData{});
    EXPECT_EQ(ui::EventSystem::CurrentSelectedGameObject(), members[0]);
}

WORLD_TEST(Widgets, TheContentSizeUpdaterRebuildsWhenItsChildrenParentOrVisibilityChange) {
    engine::GameObject* list = ui::Widgets::Create("List");
    auto* rect = list->GetComponent<ui::RectTransform>();
    list->AddComponent<ContentSizeForceUpdater>();
    StepFrames(2);
    // How many rebuilds starting up takes is left open; the later checks count from this baseline.
    const int start = rect->LayoutRebuildCount();
    EXPECT_GE(start, 1);
    StepFrames(2);
    EXPECT_EQ(rect->LayoutRebuildCount(), start) << "nothing changed";
    engine::GameObject* row = ui::Widgets::Create("Row", list);
    StepFrames(1);
    EXPECT_EQ(rect->LayoutRebuildCount(), start + 1);
    engine::GameObject* other = ui::Widgets::Create("Other");
    list->GetTransform()->SetParent(other->GetTransform());
    StepFrames(1);
    EXPECT_EQ(rect->LayoutRebuildCount(), start + 2);
    list->SetActive(false);
    list->SetActive(true);
    // Two more than before, although no frame has passed: hiding and showing the list rebuild it
    // directly, while changes of children or parent are seen in the next frame.
    EXPECT_EQ(rect->LayoutRebuildCount(), start + 4);
    // Taking a child away counts as a change just as adding one did.
    row->GetTransform()->SetParent(nullptr);
    StepFrames(1);
    EXPECT_EQ(rect->LayoutRebuildCount(), start + 5);
}

namespace {

struct ModeRecord {
    std::string name;
    int level = 0;
};

// The smallest concrete list item: Init and the stored Details come from the base class, and the
// click handler merely counts.
class ModeItem : public UIWindowHandler::Torvex2::MainMenu::Extra::PopulatedObjectBase<ModeRecord> {
public:
    int clicks = 0;
    void OnClick() override { ++clicks; }
};

}  // namespace

WORLD_TEST(Widgets, ListItemsKeepACopyOfTheirDataAndDragsMoveWhatTheyCarry) {
    engine::GameObject* object = ui::Widgets::Create("Mode");
    // The button is on the object before the item is added; its click must arrive in the item's
    // OnClick.
    auto* button = object->AddComponent<ui::Button>();
    auto* item = object->AddComponent<ModeItem>();
    ModeRecord record{"Deathmatch", 3};
    item->Init(record);
    // Changes the original after Init. The item must still hold 3, which shows that it took a
    // copy.
    record.level = 9;
    EXPECT_EQ(item->Details.level, 3);
    button->OnPointerClick(ui::PointerEventData{});
    EXPECT_EQ(item->clicks, 1);

    engine::GameObject* card = ui::Widgets::Create("Card");
    card->GetTransform()->SetPosition(glm::vec3(1.0f, 2.0f, 5.0f));
    auto* drag = card->AddComponent<SimpleDragDrop>();
    ui::PointerEventData data;
    // The pointer position is taken over directly as x and y, while the depth of 5 is kept so the
    // card does not change its layer.
    data.position = glm::vec2(320.0f, 180.0f);
    drag->OnDrag(data);
    EXPECT_EQ(card->GetTransform()->Position(), glm::vec3(320.0f, 180.0f, 5.0f));
}

WORLD_TEST(Widgets, TheScenePreviewShowsABackgroundOfTheActiveScenesMap) {
    World().Scenes().AddScene("Quarry", [](engine::World&) {});
    World().Scenes().LoadScene("Quarry");
    // The scene change takes effect in a frame, and the picker reads the active scene when it is
    // switched on.
    StepFrames(1);
    const auto list = LoadingPanelSpriteList::Load(engine::Assets::Current()->ReadJson(LoadingPanelSpriteList::kAssetPath),
                                                   LoadingPanelSpriteList::kAssetPath);
    ASSERT_TRUE(list.has_value());
    engine::GameObject* object = ui::Widgets::Create("Preview", nullptr, false);
    auto* picker = object->AddComponent<CurrentSceneSpritePreviewPicker>();
    // Has to be set before the activation below, which is when the picker makes its choice.
    picker->_loadingPanelSpriteList = std::make_shared<LoadingPanelSpriteList>(*list);
    picker->_mapNameText = ui::Widgets::Create("Name", object)->AddComponent<ui::Text>();
    // The image is not handed to the picker; it has to find it among its children.
    auto* image = ui::Widgets::Create("Image", object)->AddComponent<ui::Image>();
    object->SetActive(true);
    EXPECT_EQ(picker->_mapNameText->GetText(), "Quarry");
    // A map can have several backgrounds, so the check compares just the start of the name.
    EXPECT_EQ(image->SpriteName().rfind("Loading/Quarry", 0), 0u) << image->SpriteName();
}
