// The main menu's shell as the player meets it: the main window's play button opens the mode
// window, whose buttons the catalogue makes (the first offered mode selected at once) and whose
// play button starts matchmaking; the top bar; the checks the menu runs when it starts.
#include <algorithm>
#include <string>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/ScriptTerms.h"
#include "core/events/EventLocalLayerDataUpdate.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "menu/InfoBoxPopup.h"
#include "menu/InternetProblemUI.h"
#include "menu/ModeButton.h"
#include "menu/ModeWindow.h"
#include "menu/NetworkLobbyWindow.h"
#include "menu/TopBar.h"
#include "network/MatchMakingManager.h"
#include "platform/engine/Prefs.h"
#include "platform/services/InProcessEngineAnalytics.h"
#include "platform/services/InProcessReachability.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/menu/MenuWorld.h"
#include "tutorial/TutorialController.h"

namespace {

using platform::services::Localization;
using torvex::test::MainMenuWindow;
using UIWindowHandler::Torvex2::MainMenu::ModeWindow;
using UIWindowHandler::Torvex2::MainMenu::NetworkLobbyWindow;
using UIWindowHandler::Torvex2::MainMenu::Extra::ModeButton;
using UIWindowHandler::Torvex2::MainMenu::Extra::TopBar;

// A tutorial controller that is already in a tutorial when it wakes. The disconnect test puts it
// in place of the loading scene's own controller for the row that expects the menu to stay quiet.
class RunningTutorial : public TorvexTutorial::TutorialController {
protected:
    void Awake() override {
        // Set before the base Awake, so the base already runs with the tutorial under way.
        m_isInTutorial = true;
        TutorialController::Awake();
    }
};

// PressPlay and Reopen drive the real controller and both hand back what OpenedMode finds; the
// static helpers then read the buttons through their animators. Windows and buttons fetched before
// a Reopen belong to the destroyed window, so a test must fetch both again afterwards.
class MainMenuShell : public torvex::test::MenuWorld {
protected:
    static GameModeSettings& Catalogue() { return Settings<GameModeSettings>::Instance(); }

    // The main window's play button, as the player taps it, until the mode window is open.
    ModeWindow* PressPlay() {
        MainMenuWindow* main = EnterMainMenu();
        if (!main) return nullptr;
        // The click waits until the controller reports ready. An EXPECT is used because an ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(StepUntil([this] { return Controller()->IsReady(); }, 5));
        ui::FindWidget<ui::Button>(main->GetGameObject(), "PlayButton")->Click();
        Settle();
        return OpenedMode();
    }
    // Opens the mode window again (a fresh one: it is destroyed once closed).
    ModeWindow* Reopen() {
        // OpenedMode accepts exactly one live mode window, so the old one has to be gone before a
        // new one is asked for.
        Controller()->CloseWindow<ModeWindow>(0.0f);
        Settle();
        Controller()->GetWindow<ModeWindow>(true, true);
        Settle();
        return OpenedMode();
    }
    // Null if there is no mode window, more than one, or one that has not reached Opened. Callers
    // therefore catch a leftover duplicate with a plain null check.
    ModeWindow* OpenedMode() {
        const std::vector<ModeWindow*> windows = Live<ModeWindow>();
        if (windows.size() != 1 || windows[0]->WindowState() != WindowStates::Opened) return nullptr;
        return windows[0];
    }
    // Buttons come in child order, which is the order the tests index by: 0 is team deathmatch, 1
    // free-for-all, 2 defuse. Children without a ModeButton are skipped.
    static std::vector<ModeButton*> Buttons(ModeWindow* window) {
        std::vector<ModeButton*> out;
        engine::Transform* parent = window->_gameModeButtonParent.Get();
        for (int i = 0; i < parent->ChildCount(); ++i) {
            if (auto* button = parent->GetChild(i)->GetGameObject()->GetComponent<ModeButton>()) out.push_back(button);
        }
        return out;
    }
    // The value the animator holds, not the saved one. In the tests below 0 is locked, 1 newly
    // unlocked, 2 unlocked and 3 played.
    static int LockedType(ModeButton* button) { return button->GetGameObject()->GetComponent<media::Animator>()->GetInteger(media::Animator::StringToHash("LockedType")); }
    static bool Selected(ModeButton* button) { return button->GetGameObject()->GetComponent<media::Animator>()->GetBool("IsSelected"); }
    // Comparing the whole list also proves that no second button is left selected.
    static std::vector<bool> Selection(ModeWindow* window) {
        std::vector<bool> out;
        for (ModeButton* b : Buttons(window)) out.push_back(Selected(b));
        return out;
    }
    // A missing key gives -1, which keeps "never saved" apart from a saved level of 0.
    static int SavedLevel(const char* key) { return engine::Prefs::HasKey(key) ? engine::Prefs::GetInt(key) : -1; }
};

WORLD_TEST_F(MainMenuShell, PlayOpensTheModeWindowWithOneButtonPerOfferedModeAndTheFirstSelected) {
    ModeWindow* window = PressPlay();
    ASSERT_NE(window, nullptr) << Logs().Dump();
    // The main window may already be destroyed, which counts as closed here; reading element 0 of
    // an empty list would be undefined.
    EXPECT_NE(Live<MainMenuWindow>().empty() ? WindowStates::Closed : Live<MainMenuWindow>()[0]->WindowState(), WindowStates::Opened)
        << "the main window closes";
    const std::vector<ModeButton*> buttons = Buttons(window);
    // Fatal on a mismatch, because the loop and the checks after it index up to 2.
    ASSERT_EQ(buttons.size(), 3u);
    // The order matters: the entry at index 0 is the one the window selects by itself.
    const std::vector<GameModeTypes> offered = {GameModeTypes::TDM, GameModeTypes::FFA, GameModeTypes::DEFUSE};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const GameModeBase& mode = *buttons[i]->Details;
        EXPECT_EQ(mode.Type(), offered[i]);
        EXPECT_EQ(buttons[i]->_name->GetText(), Localization::Translate(mode.LocalizedName));
        EXPECT_EQ(buttons[i]->_description->GetText(), Localization::Translate(mode.LocalizedDescription));
        EXPECT_TRUE(buttons[i]->GetGameObject()->ActiveInHierarchy());
    }
    // Defuse asks for level 5: its reason names the level.
    EXPECT_EQ(buttons[2]->_lockReason->GetText(), Localization::Translate("GameModes/DEFUSE/Locked") + "REQUIRED LEVEL 5");
    // The reason text is filled in for an unlocked mode too, but without a level suffix.
    EXPECT_EQ(buttons[0]->_lockReason->GetText(), Localization::Translate("GameModes/TDM/Locked"));

    EXPECT_EQ(Selection(window), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Catalogue().SelectedGameModeButton(), buttons[0]);
    EXPECT_EQ(Catalogue().SelectedGameModeType(), GameModeTypes::TDM);
    // Must hold before DefaultLimit is read through the pointer below.
    ASSERT_NE(Catalogue().SelectedMapSettings, nullptr);
    const auto& maps = Catalogue().SelectedGameMode->Maps;
    // Which of the mode's maps gets picked is left open; it just has to be one of them.
    EXPECT_NE(std::find(maps.begin(), maps.end(), Catalogue().SelectedMapSettings), maps.end());
    EXPECT_EQ(Catalogue().SelectedMapPlayerLimit, Catalogue().SelectedMapSettings->DefaultLimit);
    // No mode button was clicked by the test, so the automatic first selection saves its level
    // just as a player's click does.
    EXPECT_EQ(SavedLevel("TDMLockLevel"), 3) << "the first click saves Played";

    // The play button starts matchmaking with the selected mode.
    ui::FindWidget<ui::Button>(window->GetGameObject(), "PlayButton")->Click();
    StepFrames(2);
    EXPECT_TRUE(MatchMakingManager::Instance()->MatchMakingEnabled());
    EXPECT_EQ(Live<NetworkLobbyWindow>().size(), 1u);
    EXPECT_EQ(Catalogue().SelectedGameModeType(), GameModeTypes::TDM);
}

WORLD_TEST_F(MainMenuShell, LockLevelsShowNewUnlocksOnceAndLockedModesStayUnselectable) {
    ModeWindow* window = PressPlay();
    ASSERT_NE(window, nullptr) << Logs().Dump();
    // A fresh level-1 player: team deathmatch and free-for-all newly unlocked, defuse locked.
    std::vector<ModeButton*> buttons = Buttons(window);
    ASSERT_EQ(buttons.size(), 3u);
    // Selecting this mode on opening has already saved 3, yet the animator still shows 1. The
    // saved level shows at the next opening, where the same button reads 3.
    EXPECT_EQ(LockedType(buttons[0]), 1);
    EXPECT_EQ(LockedType(buttons[1]), 1);
    EXPECT_EQ(LockedType(buttons[2]), 0);
    EXPECT_EQ(SavedLevel("FFALockLevel"), 2) << "shown once as new, saved as unlocked";
    // A locked mode saves nothing when it is shown.
    EXPECT_EQ(SavedLevel("DEFUSELockLevel"), -1);

    // The refused click leaves one log line and changes neither the catalogue's mode nor the
    // highlighted button.
    buttons[2]->GetGameObject()->GetComponent<ui::Button>()->Click();
    EXPECT_EQ(Logs().CountContaining("This game mode still locked."), 1);
    EXPECT_EQ(Catalogue().SelectedGameModeType(), GameModeTypes::TDM);
    EXPECT_EQ(Selection(window), (std::vector<bool>{true, false, false}));

    // The next opening: unlocked, then played once clicked; the first is selected again.
    window = Reopen();
    ASSERT_NE(window, nullptr);
    buttons = Buttons(window);
    ASSERT_EQ(buttons.size(), 3u);
    // Team deathmatch was selected last time, so it reads 3. Free-for-all was merely shown, which
    // saved 2.
    EXPECT_EQ(LockedType(buttons[0]), 3);
    EXPECT_EQ(LockedType(buttons[1]), 2);
    // The click moves the highlight from the first button to the second and raises the saved level
    // from 2 to 3.
    buttons[1]->GetGameObject()->GetComponent<ui::Button>()->Click();
    EXPECT_EQ(Catalogue().SelectedGameModeType(), GameModeTypes::FFA);
    EXPECT_EQ(Selection(window), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(SavedLevel("FFALockLevel"), 3);

    // A mode coming soon is locked whatever is saved.
    Catalogue().GetGameMode(GameModeTypes::FFA)->UnlockDetail.ComingSoon = true;
    window = Reopen();
    ASSERT_NE(window, nullptr);
    buttons = Buttons(window);
    ASSERT_EQ(buttons.size(), 3u) << "a reopened window shows each mode once";
    EXPECT_EQ(LockedType(buttons[1]), 0);
    buttons[1]->GetGameObject()->GetComponent<ui::Button>()->Click();
    // The log is not cleared within the test, so this refusal adds to the earlier one.
    EXPECT_EQ(Logs().CountContaining("This game mode still locked."), 2);
    // Free-for-all was the last mode chosen, but reopening selected the first again, and the
    // refused click left that alone.
    EXPECT_EQ(Catalogue().SelectedGameModeType(), GameModeTypes::TDM);
    // The catalogue's list is renewed with the window: three openings of three buttons would
    // otherwise leave nine entries.
    EXPECT_EQ(Catalogue().InstantiatedModeButtons().size(), 3u);
}

WORLD_TEST_F(MainMenuShell, TheTopBarShowsTheLocalPlayerAndFollowsTheCache) {
    ASSERT_NE(EnterMainMenu(), nullptr);
    // The bar hangs under the canvas view, not under a window, so it is looked up from there.
    auto* bar = Controller()->CanvasView()->GetGameObject()->GetComponentInChildren<TopBar>();
    ASSERT_NE(bar, nullptr);
    auto* cache = PlayerService::Local::BackendLocalLayer::Instance();
    // These writes go straight into the cache and do not notify the bar.
    cache->SetDisplayName("Ada");
    cache->Level = 7;
    cache->PlayerCurrencies[CurrencyTypes::HardCurrency] = 12;
    cache->PlayerCurrencies[CurrencyTypes::SoftCurrency] = 3400;
    EXPECT_NE(bar->_playerNameText->GetText(), "Ada") << "nothing refreshes before the cache says so";
    // The message names the currency alone, yet the name and level are refreshed as well. No frame
    // is stepped before the checks, so the bar has to update while the message is being sent.
    EventManager::Send(PlayerService::Local::EventLocalLayerDataUpdate::Create(PlayerService::Local::BackendLocalLayerUpdateTypes::Currency));
    EXPECT_EQ(bar->_playerNameText->GetText(), "Ada");
    EXPECT_EQ(bar->_playerLevel->GetText(), Localization::Translate(ScriptTerms::Shared_General::Level) + " 7");
    EXPECT_EQ(bar->_hardCurrencyText->GetText(), "12");
    // Amounts are plain digits, with no thousands separator.
    EXPECT_EQ(bar->_softCurrencyText->GetText(), "3400");
    EXPECT_FALSE(bar->_countryImage->SpriteName().empty());
}

WORLD_TEST_F(MainMenuShell, AnUnusualDisconnectIsExplainedOnceWhenTheMenuStarts) {
    using R = DisconnectReason;
    // One row of the table. A null title means the popup stays hidden, while an empty one means it
    // shows with a blank title. A null event means that neither analytics event may be sent.
    struct Case {
        const char* name;
        R reason;
        bool tutorial;
        const char* title;  // nullptr: no message
        const char* text;
        const char* event;
        R after;
    };
    // Handled reasons are reset to None, so they are not explained again. A normal end, or a ping
    // disconnect during a tutorial, is left as it was.
    const Case cases[] = {
        {"ping", R::Ping, false, "", ScriptTerms::InGame_General::PingDisconnectExplanation, "PingDisconnect", R::None},
        {"disconnect", R::Disconnect, false, nullptr, nullptr, "NetworkDisconnect", R::None},
        {"safe check", R::SafecheckExit, false, ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::Error,
         ScriptTerms::MainMenu_Information_RoomEnter::ErrorOccured, nullptr, R::None},
        {"normal end", R::Normal, false, nullptr, nullptr, nullptr, R::Normal},
        {"ping during a tutorial", R::Ping, true, nullptr, nullptr, nullptr, R::Ping},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per row, or the first row's PingDisconnect event would still be found in the
        // second.
        RestartWorld();
        LoadLoadingScene();
        if (c.tutorial) {
            // The loading scene's controller is removed first, with a frame in between, so that
            // the replacement becomes the current one.
            engine::Destroy(TorvexTutorial::TutorialController::Instance()->GetGameObject());
            StepFrames(1);
            engine::GameObject::Create("Tutorial")->AddComponent<RunningTutorial>();
        }
        // Has to be set before the main menu loads, since the check runs as the menu starts.
        GameSettings::CurrentDisconnectReason() = c.reason;
        LoadMainMenu();
        StepFrames(2);
        InfoBoxPopup* box = InfoBoxPopup::Instance();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->_parentGO->ActiveInHierarchy(), c.title != nullptr);
        if (c.title) {
            // An empty title is compared as it is instead of being looked up as a translation key.
            EXPECT_EQ(box->_titleText->GetText(), std::string(c.title).empty() ? "" : Localization::Translate(c.title));
            EXPECT_EQ(box->_descriptionText->GetText(), Localization::Translate(c.text));
        }
        const auto& engineEvents = platform::services::Services::LocalEngineAnalytics();
        // Both names are checked in each row, so sending the wrong event fails as surely as
        // sending none.
        for (const char* name : {"PingDisconnect", "NetworkDisconnect"}) {
            const bool sent = engineEvents.FindLastEvent(name) != nullptr;
            // The null test comes first because a std::string must not be built from a null
            // pointer.
            EXPECT_EQ(sent, c.event && std::string(c.event) == name) << name;
        }
        EXPECT_EQ(GameSettings::CurrentDisconnectReason(), c.after);
    }
}

WORLD_TEST_F(MainMenuShell, WithoutInternetTheMenuShowsTheOverlayWhenItStarts) {
    LoadLoadingScene();
    platform::services::Services::LocalReachability().SetNetworkStatus(platform::services::ReachabilityStatus::Offline);
    StepFrames(3);
    // Going offline may already have raised the overlay in the loading scene. It is hidden here so
    // that seeing it later can only come from the menu's start.
    InternetProblemUI::Instance()->DisableCanvas();
    ASSERT_FALSE(OverlayShown());
    LoadMainMenu();
    StepFrames(2);
    EXPECT_TRUE(OverlayShown());
}

}  // namespace
