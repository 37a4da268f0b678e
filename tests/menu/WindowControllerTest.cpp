// The window framework driven as the menu drives it: scene changes, window buttons, the back key.
#include "tests/menu/MenuWorld.h"

#include <nlohmann/json.hpp>

#include "menu/BackButton.h"
#include "menu/ChestTimelineContainer.h"
#include "menu/WindowButton.h"
#include "platform/services/Localization.h"
#include "platform/ui/Culture.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "tutorial/TutorialController.h"

#include <gtest/gtest.h>

using namespace torvex::test;
using UIWindowHandler::WindowButton;
using UIWindowHandler::WindowControllerData;

namespace {

// The controller finds windows by their class, so the probes are separate empty types: two
// templates sharing one class would count as the same window. What differs between them, such as
// CloseActionType or BackFunction, is set on the template through the callback given to
// AddTemplate, and not in these classes.
class StoreProbe : public WindowBase {};
class NoHistoryProbe : public WindowBase {};
class NoBackProbe : public WindowBase {};
class HiddenProbe : public WindowBase {};
class KeptProbe : public WindowBase {};
// No test adds a template of this class, and that is what makes its lookups fail.
class MissingProbe : public WindowBase {};

// The target handed in by the tests is a template, not a live window. The action decides what a
// tap does with it, so one template can serve buttons that open, close or clear.
WindowButton* AddWindowButton(engine::GameObject* parent, WindowBase* target, ButtonActions action) {
    auto* button = ui::Widgets::Create("Button", parent)->AddComponent<WindowButton>();
    button->ChangeButtonTarget(target, action);
    return button;
}

// Stands in for a tutorial in progress. The flag is set before the base Awake runs, so whatever
// the base does there already finds a running tutorial.
class RunningTutorial : public TorvexTutorial::TutorialController {
protected:
    void Awake() override {
        m_isInTutorial = true;
        TutorialController::Awake();
    }
};

// Calls the click handler directly with a default event, so no pointer position or hit test plays
// a part. Whether the button is clickable is still decided behind this call, which the listener
// test below relies on.
void Tap(WindowButton* button) { button->OnPointerClick(ui::PointerEventData{}); }

}  // namespace

WORLD_TEST_F(MenuWorld, EnteringTheMainMenuOpensTheMainWindowAfterAFramePlusTheDelayAndIsReadyUntilLeaving) {
    LoadLoadingScene();
    EXPECT_FLOAT_EQ(Controller()->Data().MainWindowOpenDelay(), 2.0f);
    LoadMainMenu();
    // Taken right after the scene load, so the elapsed time checked below is measured from
    // entering the menu and leaves out the time spent in the loading scene.
    const float entered = World().GetTime().time;
    ASSERT_NE(Controller()->CanvasView(), nullptr);
    EXPECT_FALSE(Controller()->IsReady());
    // 1.9 s is just short of the 2.0 s delay, so nothing may have been created yet. The wait after
    // it allows 30 more frames, enough for the remaining 0.1 s and the extra frame.
    StepSeconds(1.9f);
    EXPECT_TRUE(Controller()->CreatedWindows().empty());
    ASSERT_TRUE(StepUntil([this] { return !Controller()->CreatedWindows().empty(); }, 30));
    // The window is due one frame plus 2.0 s after entry. Asking for half a frame over the delay
    // proves that the extra frame was waited for, while leaving room for rounding in the summed
    // frame times.
    EXPECT_GE(World().GetTime().time - entered, 2.0f + kFrame * 0.5f);
    auto* main = dynamic_cast<MainMenuWindow*>(Controller()->CreatedWindows()[0]);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Controller()->IsReady());
    // The histories hold templates while CreatedWindows holds live copies. That is why this
    // compares with MainTemplate() and not with main, and why an entry stays usable after its live
    // window has been destroyed.
    EXPECT_EQ(Controller()->OpenHistory(), std::vector<WindowBase*>{MainTemplate()});
    EXPECT_EQ(main->GetGameObject()->GetTransform()->Parent(), Controller()->CanvasView()->WindowParent());

    Settle();
    ASSERT_EQ(record.changes.size(), 2u);
    EXPECT_EQ(record.changes[0], std::make_pair(static_cast<WindowBase*>(main), WindowStates::Openning));
    EXPECT_EQ(record.changes[1], std::make_pair(static_cast<WindowBase*>(main), WindowStates::Opened));
    EXPECT_TRUE(Controller()->OpenHistory().empty()) << "the main window's opening empties the histories";

    SceneChangeHelper::LoadScene("Training");
    // Leaving the menu drops the window list together with the canvas, so pointers such as main
    // must not be followed from here on.
    StepFrames(1);
    EXPECT_FALSE(Controller()->IsReady());
    EXPECT_TRUE(Controller()->CreatedWindows().empty());
    EXPECT_EQ(Controller()->CanvasView(), nullptr);
    EXPECT_EQ(Controller()->GetCanvas(), nullptr);
}

WORLD_TEST_F(MenuWorld, TheStoreExampleStepByStep) {
    MainMenuWindow* main = EnterMainMenu();
    ASSERT_NE(main, nullptr);
    StoreProbe* store = AddTemplate<StoreProbe>("test/Store");
    StepFrames(1);
    // The starting point of the example: with both histories empty there is nothing to go back to,
    // and the back button stays hidden.
    EXPECT_TRUE(Controller()->CloseHistory().empty());
    EXPECT_TRUE(Controller()->OpenHistory().empty());
    EXPECT_FALSE(BackButtonShown());

    WindowButton* button = AddWindowButton(Controller()->CanvasView()->GetGameObject(), store,
                                           ButtonActions::CloseOtherWindowsAndOpenWindow);
    // The tap changes both histories before any frame runs: the main template moves to the
    // close-history and the store's goes into the open-history. The windows themselves follow over
    // later frames, as does the back button, which is looked at one frame on.
    Tap(button);
    EXPECT_EQ(Controller()->CloseHistory(), std::vector<WindowBase*>{MainTemplate()});
    EXPECT_EQ(Controller()->OpenHistory(), std::vector<WindowBase*>{store});
    StepFrames(1);
    EXPECT_TRUE(BackButtonShown());
    Settle();
    EXPECT_EQ(Live<MainMenuWindow>().size(), 0u) << "M reported Closed and was destroyed";
    ASSERT_EQ(Live<StoreProbe>().size(), 1u);
    StoreProbe* shown = Live<StoreProbe>()[0];
    EXPECT_EQ(shown->WindowState(), WindowStates::Opened);

    record.changes.clear();
    // Back undoes the last step: the main template leaves the close-history and a new main window
    // is made from it, since the old one was destroyed. The store closes at the same time, and
    // both windows read Mirror 1, so the transition plays mirrored on both.
    World().PressBackKey();
    StepFrames(1);
    EXPECT_TRUE(Controller()->CloseHistory().empty());
    ASSERT_EQ(Live<MainMenuWindow>().size(), 1u);
    MainMenuWindow* again = Live<MainMenuWindow>()[0];
    EXPECT_NE(again, main);
    EXPECT_EQ(Controller()->OpenHistory(), std::vector<WindowBase*>{MainTemplate()});
    EXPECT_FLOAT_EQ(Mirror(shown), 1.0f);
    EXPECT_FLOAT_EQ(Mirror(again), 1.0f);
    Settle();
    EXPECT_EQ(again->WindowState(), WindowStates::Opened);
    // The main window has finished opening by now, which empties the histories again and so hides
    // the back button.
    EXPECT_TRUE(Controller()->OpenHistory().empty());
    EXPECT_TRUE(Live<StoreProbe>().empty());
    EXPECT_FALSE(BackButtonShown());
}

WORLD_TEST_F(MenuWorld, AWindowOfAClassAlreadyMadeIsReusedAndTheHistoriesFollowTheCloses) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    StoreProbe* store = AddTemplate<StoreProbe>("test/Store");
    // With Hide as its close action the live window is deactivated and kept instead of destroyed,
    // which is the case that lets a later OpenWindow find it again.
    HiddenProbe* hidden = AddTemplate<HiddenProbe>("test/Hidden", [](HiddenProbe& w) { w.CloseActionType = CloseActionTypes::Hide; });
    NoHistoryProbe* noHistory = AddTemplate<NoHistoryProbe>("test/NoHistory", [](NoHistoryProbe& w) { w.AddToHistory = false; });
    WindowController* c = Controller();

    c->OpenWindow(hidden, true);
    Settle();
    ASSERT_EQ(Live<HiddenProbe>().size(), 1u);
    HiddenProbe* live = Live<HiddenProbe>()[0];
    EXPECT_FLOAT_EQ(Mirror(live), 1.0f);
    // Closing by template shuts the live window but edits neither history. The CloseWindow<T>
    // calls further down do move the entries, so the two forms are not interchangeable.
    c->CloseWindow(hidden, false);
    EXPECT_EQ(c->OpenHistory(), std::vector<WindowBase*>{hidden}) << "CloseWindow(template) leaves the histories";
    EXPECT_TRUE(c->CloseHistory().empty());
    Settle();
    EXPECT_FALSE(live->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Live<HiddenProbe>().size(), 1u) << "a hidden window stays in the list";

    // A hidden window does not close and reports nothing.
    record.changes.clear();
    live->Close(false);
    Settle();
    EXPECT_TRUE(record.changes.empty());

    // Opened again: the same window, re-activated, not mirrored, nothing added to the histories.
    c->OpenWindow(hidden, true);
    EXPECT_TRUE(live->GetGameObject()->ActiveSelf());
    // The same flag gave Mirror 1 when the window was first made. On a reused window it has no
    // effect and Mirror reads 0.
    EXPECT_FLOAT_EQ(Mirror(live), 0.0f);
    EXPECT_EQ(c->OpenHistory(), std::vector<WindowBase*>{hidden});
    Settle();
    // The record was cleared while the window was hidden, so this single Openning belongs to the
    // reopening and shows that it runs through the opening states again.
    EXPECT_EQ(record.Count(WindowStates::Openning), 1);
    EXPECT_EQ(live->WindowState(), WindowStates::Opened);

    // CreateWindow does not look for an existing window.
    StoreProbe* first = c->CreateWindow<StoreProbe>(true);
    StoreProbe* second = c->CreateWindow<StoreProbe>(true);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Live<StoreProbe>().size(), 2u);
    // With two live windows of one class, the lookup returns the one created first.
    EXPECT_EQ(c->GetWindow<StoreProbe>(false), first);
    // Asking for the base class matches a window of a derived class. Asking with a template, as in
    // the next line, compares by class too: store itself is not in the window list, but copies of
    // it are.
    EXPECT_TRUE(c->IsWindowExist<WindowBase>());
    EXPECT_TRUE(c->IsWindowExist(store));
    EXPECT_FALSE(c->IsWindowExist(noHistory));
    Settle();

    // CloseWindow<T>(0) moves the template from the open-history to the close-history, once.
    c->CloseWindow<StoreProbe>(0.0f);
    EXPECT_EQ(c->CloseHistory(), std::vector<WindowBase*>{store});
    EXPECT_EQ(c->OpenHistory(), std::vector<WindowBase*>{hidden});

    // AddToHistory off: never in the close-history, still leaves the open-history.
    c->CreateWindow<NoHistoryProbe>(true);
    // AddToHistory does not keep a window out of the open-history: its template is appended after
    // hidden like any other. The setting matters on closing, when the template is dropped from
    // there without going into the close-history.
    EXPECT_EQ(c->OpenHistory(), (std::vector<WindowBase*>{hidden, noHistory}));
    Settle();
    c->CloseWindow<NoHistoryProbe>(0.0f);
    EXPECT_EQ(c->CloseHistory(), std::vector<WindowBase*>{store});
    EXPECT_EQ(c->OpenHistory(), std::vector<WindowBase*>{hidden});
    Settle();
    // Two store windows were created and CloseWindow<StoreProbe> was called once. Both are gone,
    // so one call closes the live windows of that class together, while the close-history received
    // the template a single time.
    EXPECT_TRUE(Live<StoreProbe>().empty());
    EXPECT_TRUE(Live<NoHistoryProbe>().empty());
}

WORLD_TEST_F(MenuWorld, ListenersReadThePreviousStateAndTheMessageComesBeforeTheCloseAction) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    AddTemplate<StoreProbe>("test/Store");
    std::vector<std::pair<WindowStates, WindowStates>> seen;  // (state then, new state)
    StoreProbe* store = Controller()->CreateWindow<StoreProbe>(
        [&seen](WindowBase* w, WindowStates s) { seen.emplace_back(w->WindowState(), s); }, true);
    Settle();
    bool listedAtClosed = false;
    struct Probe {
        bool* listed;
        WindowController* c;
        void On(EventMainMenuWindowChange& m) {
            if (m.WindowState() != WindowStates::Closed) return;
            // The flag is only ever raised, so a later window in the list that does not match
            // cannot undo an earlier match.
            for (WindowBase* w : c->CreatedWindows()) *listed = *listed || w == m.WindowBase();
        }
    } probe{&listedAtClosed, Controller()};
    EventManager::RegisterHandler<EventMainMenuWindowChange, &Probe::On>(&probe);
    Controller()->CloseWindow<StoreProbe>(0.0f);
    Settle();
    // The probe lives on this test's stack, so it has to be unregistered before the test returns;
    // otherwise the bus would keep a pointer to a dead object.
    EventManager::UnregisterHandler<EventMainMenuWindowChange>(&probe, &Probe::On);
    EXPECT_TRUE(listedAtClosed) << "the message goes out before the window is dropped";
    EXPECT_TRUE(Live<StoreProbe>().empty());
    (void)store;
    // The first pair holds the same state twice, because a new window already reads Openning when
    // its opening is reported. After that each pair starts with the state the one before it ended
    // with: Openning to Opened, Opened to Closing, Closing to Closed.
    const std::vector<std::pair<WindowStates, WindowStates>> expected{{WindowStates::Openning, WindowStates::Openning},
                                                                      {WindowStates::Openning, WindowStates::Opened},
                                                                      {WindowStates::Opened, WindowStates::Closing},
                                                                      {WindowStates::Closing, WindowStates::Closed}};
    EXPECT_EQ(seen, expected);
}

WORLD_TEST_F(MenuWorld, BackPressesAreDebouncedAndWaitForTutorialsAndChestTimelines) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    int backClicks = 0;
    auto* backObject = ui::Widgets::Create("Back", Controller()->CanvasView()->GetGameObject());
    backObject->AddComponent<ui::Button>()->AddClickListener([&backClicks] { ++backClicks; });
    backObject->AddComponent<UIWindowHandler::BackButton>();
    // The frame gives the new BackButton the chance to make itself the target before any key is
    // pressed.
    StepFrames(1);
    EXPECT_EQ(UIWindowHandler::BackButton::TargetButton(), backObject->GetComponent<UIWindowHandler::BackButton>());

    constexpr const char* kNoHistory = "There is no window history.";
    // One press has two effects: it clicks the back button and asks the controller to go back. The
    // click counter and the log count follow them separately, because the conditions below hold up
    // the controller but not the button.
    World().PressBackKey();
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kNoHistory), 1);
    StepSeconds(0.2f);
    World().PressBackKey();
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kNoHistory), 1) << "0.2 s after the last request";
    // The second press was too soon for the controller, yet the button was clicked again, so the
    // debounce belongs to the controller's request and not to the key.
    EXPECT_EQ(backClicks, 2);
    Settle();
    ASSERT_EQ(Live<MainMenuWindow>().size(), 1u);
    EXPECT_FLOAT_EQ(Mirror(Live<MainMenuWindow>()[0]), 0.0f) << "the live main window is reused, not mirrored";
    EXPECT_EQ(Live<MainMenuWindow>()[0]->WindowState(), WindowStates::Opened);

    ChestTimelineContainer::SetActive(true);
    World().PressBackKey();
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kNoHistory), 1);
    EXPECT_EQ(backClicks, 3) << "the back button ignores chest timelines";
    // Switched off again so that the running tutorial is the one thing that can hold back the next
    // press.
    ChestTimelineContainer::SetActive(false);

    // A running tutorial in place of the loading scene's idle sequencer.
    engine::Destroy(TorvexTutorial::TutorialController::Instance()->GetGameObject());
    // The old controller gets a frame to go away before its replacement wakes, so the two do not
    // exist side by side.
    StepFrames(1);
    const engine::Ref<RunningTutorial> tutorial = engine::GameObject::Create("Tutorial")->AddComponent<RunningTutorial>();
    // 0.5 s rules out the debounce as the reason why the coming press is ignored.
    StepSeconds(0.5f);
    World().PressBackKey();
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kNoHistory), 1);
    EXPECT_EQ(backClicks, 4);
    engine::Destroy(tutorial->GetGameObject());
    StepFrames(1);
    // This press comes only two frames after the ignored one and is accepted. A request refused
    // because of a tutorial therefore does not start the debounce interval again.
    World().PressBackKey();
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining(kNoHistory), 2);
}

WORLD_TEST_F(MenuWorld, WithEveryWindowGoneTheCloseHistoryBringsTheMainWindowBack) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    // A delay of zero records the main template in the close-history within the call, while the
    // window still needs up to 60 frames to finish closing.
    Controller()->CloseWindow<MainMenuWindow>(0.0f);
    EXPECT_EQ(Controller()->CloseHistory(), std::vector<WindowBase*>{MainTemplate()});
    ASSERT_TRUE(StepUntil([this] { return Controller()->CreatedWindows().empty(); }, 60));
    const float gone = World().GetTime().time;
    // No key is pressed here. The controller notices by itself that no window is left and brings
    // one back, within 200 frames.
    ASSERT_TRUE(StepUntil([this] { return !Controller()->CreatedWindows().empty(); }, 200));
    EXPECT_GT(World().GetTime().time, 1.25f) << "not before 1.25 s after the last back request";
    EXPECT_GE(World().GetTime().time - gone, 0.0f);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "There is no window history."));
    ASSERT_EQ(Live<MainMenuWindow>().size(), 1u);
    // The window is a new one and mirrored, just as when a back press reopens it in the store
    // example.
    EXPECT_FLOAT_EQ(Mirror(Live<MainMenuWindow>()[0]), 1.0f);
}

WORLD_TEST_F(MenuWorld, AWindowWithoutBackFunctionKeepsTheBackKey) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    NoBackProbe* noBack = AddTemplate<NoBackProbe>("test/NoBack", [](NoBackProbe& w) { w.BackFunction = false; });
    // Called while noBack is not open yet, so the main window is closed and its template enters
    // the close-history. That gives the back key something it could return to, and without it the
    // refusal below would prove nothing.
    Controller()->CloseWindowsExceptOne(noBack);
    Controller()->OpenWindow(noBack, false);
    Settle();
    StepSeconds(0.3f);
    World().PressBackKey();
    StepFrames(1);
    // The logged error shows that the press arrived, so the unchanged histories below are a
    // refusal and not a lost key.
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "There is no back button"));
    EXPECT_EQ(Controller()->OpenHistory(), std::vector<WindowBase*>{noBack}) << "it is up, so it stays";
    EXPECT_EQ(Controller()->CloseHistory(), std::vector<WindowBase*>{MainTemplate()});
    EXPECT_TRUE(Live<MainMenuWindow>().empty());
}

WORLD_TEST_F(MenuWorld, ADelayedCloseAfterASceneChangeDoesNothing) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    // The close is due in 1.0 s, but the scene changes first. The 1.5 s that follow outlast the
    // delay, so a close that was still pending would have shown up in the close-history.
    Controller()->CloseWindow<MainMenuWindow>(1.0f);
    SceneChangeHelper::LoadScene("Training");
    StepSeconds(1.5f);
    EXPECT_TRUE(Controller()->CloseHistory().empty());
    EXPECT_TRUE(Controller()->CreatedWindows().empty());

    // Within the menu it closes once the delay has run.
    LoadMainMenu();
    // The main window goes through its 2.0 s opening delay again after the reload, hence the
    // generous limit of 400 frames.
    ASSERT_TRUE(StepUntil([this] { return OpenedMain() != nullptr; }, 400));
    Controller()->CloseWindow<MainMenuWindow>(1.0f);
    // 0.9 s is still inside the 1.0 s delay and the history stays empty; another 0.2 s brings the
    // total to 1.1 s and the entry appears. The history thus changes when the close happens and
    // not when it is requested.
    StepSeconds(0.9f);
    EXPECT_TRUE(Controller()->CloseHistory().empty());
    StepSeconds(0.2f);
    EXPECT_EQ(Controller()->CloseHistory(), std::vector<WindowBase*>{MainTemplate()});
}

WORLD_TEST_F(MenuWorld, TheCanvasAppliesAnOpeningWindowsPanelsAndHeaderUnlessItIsLeftAlone) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    StoreProbe* store = AddTemplate<StoreProbe>("test/Store", [](StoreProbe& w) {
        w.MenuHeader = "MainMenu/MainCanvas/NameChangePopupMessages/TitleNameChange";
        w.CurrencyActive = false;
        w.TopBarBackgroundImageActive = true;
    });
    KeptProbe* kept = AddTemplate<KeptProbe>("test/Kept", [](KeptProbe& w) {
        w.DontTouch = true;
        w.PlayerInfoActive = true;
        w.HeaderActive = false;
    });
    UIWindowHandler::MainMenuCanvasView* view = Controller()->CanvasView();
    EXPECT_TRUE(view->_playerInfoPanel->ActiveSelf()) << "the main window shows the player info";
    EXPECT_FALSE(view->_menuHeaderText->GetGameObject()->ActiveSelf()) << "and hides the header";

    Controller()->OpenWindow(store, false);
    StepFrames(2);
    // The store's setup asks for neither the player info nor the free chests, and the player info
    // was showing before. Its disappearance means that an opening window replaces the earlier
    // panel choices instead of adding to them.
    EXPECT_FALSE(view->_playerInfoPanel->ActiveSelf());
    EXPECT_FALSE(view->_freeChestPanel->ActiveSelf());
    EXPECT_FALSE(view->_currencyPanel->ActiveSelf());
    EXPECT_TRUE(view->_topBarImage->Enabled());
    EXPECT_TRUE(view->_menuHeaderText->GetGameObject()->ActiveSelf());
    const std::string term = platform::services::Localization::Translate(store->MenuHeader);
    EXPECT_EQ(view->_menuHeaderText->GetText(), ui::Culture::ToUpper(term));
    // Makes sure that the translation is not already in capitals. If it were, the comparison above
    // would pass even without any upper-casing.
    EXPECT_NE(term, ui::Culture::ToUpper(term));

    Controller()->OpenWindow(kept, false);
    StepFrames(2);
    // The kept window asks for the opposite of both: player info on and header off. DontTouch
    // makes the canvas ignore that, so what the store left behind is still in place.
    EXPECT_FALSE(view->_playerInfoPanel->ActiveSelf());
    EXPECT_TRUE(view->_menuHeaderText->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(MenuWorld, AWindowButtonRunsItsListenersThenItsAction) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    StoreProbe* store = AddTemplate<StoreProbe>("test/Store");
    WindowButton* open = AddWindowButton(Controller()->CanvasView()->GetGameObject(), store, ButtonActions::OpenWindow);
    // Starts as true so that a listener that did not run at all would fail the check just like one
    // that ran after the action.
    bool existedAtListener = true;
    open->AddClickListener([&] { existedAtListener = Controller()->IsWindowExist<StoreProbe>(); });
    Tap(open);
    EXPECT_FALSE(existedAtListener);
    EXPECT_TRUE(Controller()->IsWindowExist<StoreProbe>());

    // Not clickable: nothing at all.
    WindowButton* close = AddWindowButton(Controller()->CanvasView()->GetGameObject(), store, ButtonActions::CloseWindow);
    close->SetInteractable(false);
    Tap(close);
    Settle();
    EXPECT_EQ(Live<StoreProbe>()[0]->WindowState(), WindowStates::Opened);
    close->SetInteractable(true);
    Tap(close);
    Settle();
    EXPECT_TRUE(Live<StoreProbe>().empty());

    // ClearHistoryAndOpenWindow leaves both histories empty.
    WindowButton* clear =
        AddWindowButton(Controller()->CanvasView()->GetGameObject(), store, ButtonActions::ClearHistoryAndOpenWindow);
    Tap(clear);
    // An ordinary open adds its template to the open-history. Here it is empty right after the
    // tap, so the clearing covers the window just opened as well.
    EXPECT_TRUE(Controller()->OpenHistory().empty());
    EXPECT_TRUE(Controller()->CloseHistory().empty());
    EXPECT_TRUE(Controller()->IsWindowExist<StoreProbe>());
}

WORLD_TEST_F(MenuWorld, AClassMissingFromTheListIsReportedWithTheFrameworksTexts) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    // Three ways to ask for the class return null, each with its own error text: creating it,
    // getting a live one without creating it, and looking up the template by type.
    EXPECT_EQ(Controller()->CreateWindow<MissingProbe>(true), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Target window cannot found please check the window controller data."));
    EXPECT_EQ(Controller()->GetWindow<MissingProbe>(false), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Target window couldn't found please use forceCreate or create it first"));
    EXPECT_EQ(Controller()->Data().GetTemplate(typeid(MissingProbe)), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "There is no window in this type"));
    // The counter-check: after the failed lookups a listed class is still found, so the nulls
    // above come from the missing class.
    EXPECT_NE(Controller()->GetWindow<MainMenuWindow>(false), nullptr);
}

WORLD_TEST_F(MenuWorld, WindowDataNamingUnknownTemplatesOrAMainWindowOutsideItsListIsReported) {
    LoadLoadingScene();
    // The parent is created inactive and the templates are loaded beneath it, which keeps them
    // from becoming active in the hierarchy. The last check of this test depends on it.
    engine::GameObject* templates = engine::GameObject::Create("Templates", nullptr, false);
    const auto data = WindowControllerData::Load(
        nlohmann::json::parse(R"({"_mainWindowOpenDelay": -1, "_mainWindow": "menu/LoadingWindow",
                                  "_windowList": ["menu/MainMenuWindow", "menu/Nowhere", 7]})"),
        "menu/Broken.json", templates->GetTransform());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Asset menu/Broken.json: _windowList[1]: unknown window template \"menu/Nowhere\""));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Asset menu/Broken.json: _windowList[2]: unknown window template 7"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Asset menu/Broken.json: _mainWindow: window template \"menu/LoadingWindow\" is not in _windowList"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Asset menu/Broken.json: _mainWindowOpenDelay"));
    EXPECT_FLOAT_EQ(data.MainWindowOpenDelay(), 2.0f);
    // Bad entries are left out and do not remain as null slots, so one of the three list entries
    // survives. The negative delay falls back to 2.0 and the unlisted main window to null.
    ASSERT_EQ(data.WindowList().size(), 1u);
    EXPECT_EQ(data.MainWindow(), nullptr);
    EXPECT_FALSE(data.WindowList()[0]->GetGameObject()->ActiveInHierarchy()) << "a template never wakes";
}
