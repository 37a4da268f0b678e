/*
 * Builds the menu screens in code: for each window, row or button there is a builder that takes an
 * empty root object, gives it a RectTransform and its main component, then hangs child widgets
 * below it and stores them in the component's fields. Register and RegisterInGame hand these
 * builders to engine::Prefabs under the keys the windows use, so a window names its row template
 * by key and not by pointer. Clicks are either bound here to a window method or left to the
 * window, which gets the button in a field. Most window builders finish by adding the shared
 * window animation.
 */
#include "boot/MenuTemplates.h"

#include "boot/HUDLayoutTemplates.h"
#include "boot/RoomLoadingCanvasTemplate.h"

#include "backend/LocalProfileClickListenerMainMenu.h"
#include "backend/PlayerProfileWindow.h"
#include "backend/ProfileWeaponItem.h"
#include "menu/InGameChatWindow.h"
#include "menu/InputFieldContentSizeFitter.h"
#include "menu/TabViewController.h"
#include "menu/LevelUpWindow.h"
#include "menu/LoadingWindow.h"
#include "menu/RadialSlider.h"
#include "menu/UIObjectRotater.h"
#include "menu/WindowButton.h"
#include "menu/WindowController.h"
#include "platform/ui/InputField.h"
#include "menu/MainMenuCanvasView.h"
#include "menu/MainMenuWindow.h"
#include "menu/ModeButton.h"
#include "menu/ModeWindow.h"
#include "menu/TopBar.h"
#include "menu/NetworkLobbyPlayerItem.h"
#include "menu/NetworkLobbyWindow.h"
#include "menu/CreateRoomWindow.h"
#include "menu/RoomListItem.h"
#include "menu/RoomListWindow.h"
#include "menu/WindowAnimationStateMachineBehavior.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/media/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace MenuTemplates {

namespace {

using UIWindowHandler::WindowAnimationStateMachineBehavior;

// Makes one named widget under the parent. Callers count on the result already carrying a
// RectTransform: the preview images and the chat list fetch theirs with GetComponent and never add
// one. Passing false for active makes a part that starts hidden, such as the empty-list notice or
// the creation lock.
engine::GameObject* Child(const char* name, engine::GameObject* parent, bool active = true) {
    return ui::Widgets::Create(name, parent, active);
}

// Builds the canvas that holds the windows and the top bar. It uses WindowController::Instance()
// without a null check, so the controller must exist when this runs; BuildModeWindow, by contrast,
// copes with its absence. Two components share the widgets made here: MainMenuCanvasView gets the
// panels it switches as wholes, and TopBar gets the texts and the flag inside them.
void BuildCanvasView(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Canvas>();
    auto* view = root.AddComponent<UIWindowHandler::MainMenuCanvasView>();
    // The canvas and its window area fill the screen, which windows laid out on it measure.
    HUDLayoutTemplates::Fill(root);
    // The window area is an object of its own beside the top bar, so what is placed in it stays
    // apart from the bar. It needs its own Fill, because filling the root sizes only the root.
    engine::GameObject* windows = Child("Windows", &root);
    HUDLayoutTemplates::Fill(*windows);
    view->_windowParent = windows;
    engine::GameObject* topBar = Child("TopBar", &root);
    view->_topBar = topBar;
    view->_topBarImage = Child("Background", topBar)->AddComponent<ui::Image>();
    engine::GameObject* playerInfo = Child("PlayerInfo", topBar);
    view->_playerInfoPanel = playerInfo;
    view->_playerInfoPanelAnimator = playerInfo->AddComponent<media::Animator>();
    view->_freeChestPanel = Child("FreeChest", topBar);
    view->_currencyPanel = Child("Currency", topBar);
    view->_menuHeaderText = Child("Header", topBar)->AddComponent<ui::Text>();
    // The local name opens the profile window, once its listener has picked the local player.
    engine::GameObject* name = Child("LocalName", topBar);
    name->AddComponent<ui::Text>();
    auto* button = name->AddComponent<UIWindowHandler::WindowButton>();
    // The target is looked up by the window's type, so the controller's data must hold a template
    // for PlayerProfileWindow under that typeid.
    button->ChangeButtonTarget(UIWindowHandler::WindowController::Instance()->Data().GetTemplate(typeid(PlayerProfileWindow)),
                               ButtonActions::OpenWindow);
    name->AddComponent<LocalProfileClickListenerMainMenu>();
    // Added after the name object is complete, since the bar's name text is read back from it with
    // GetComponent and the ui::Text has to be there by then.
    auto* bar = topBar->AddComponent<UIWindowHandler::Torvex2::MainMenu::Extra::TopBar>();
    bar->_playerNameText = name->GetComponent<ui::Text>();
    bar->_playerLevel = Child("Level", playerInfo)->AddComponent<ui::Text>();
    // The currency texts go under the panel already stored in the view, read back through Get();
    // moving these lines above the panel's creation would leave them without that parent.
    bar->_hardCurrencyText = Child("HardCurrency", view->_currencyPanel.Get())->AddComponent<ui::Text>();
    bar->_softCurrencyText = Child("SoftCurrency", view->_currencyPanel.Get())->AddComponent<ui::Text>();
    bar->_countryImage = Child("Flag", playerInfo)->AddComponent<ui::Image>();
}

// One weapon row of the profile window, which asks for it through _itemTemplate. The row component
// keeps direct references to its five widgets, so a child can be renamed here without breaking the
// row's own fields.
void BuildProfileWeaponItem(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* row = root.AddComponent<ProfileWeaponItem>();
    row->_weaponNameText = Child("Name", &root)->AddComponent<ui::Text>();
    row->_weaponLevelText = Child("Level", &root)->AddComponent<ui::Text>();
    row->_killText = Child("Kills", &root)->AddComponent<ui::Text>();
    row->_accuracyText = Child("Accuracy", &root)->AddComponent<ui::Text>();
    row->_weaponImage = Child("Render", &root)->AddComponent<ui::Image>();
}

// Makes one radial gauge: the slider and the image it drives sit on the same object, with the text
// on a child. Full scale is 1, so callers feed it a fraction and not a percentage: 0.5 is half of
// the scale, while 50 would lie far beyond it.
RadialSlider* Gauge(const char* name, engine::GameObject* parent) {
    engine::GameObject* object = Child(name, parent);
    auto* gauge = object->AddComponent<RadialSlider>();
    gauge->MaxValue = 1.0f;  // ratios
    gauge->TargetImage = object->AddComponent<ui::Image>();
    gauge->TargetText = Child("Text", object)->AddComponent<ui::Text>();
    return gauge;
}

// Builds the profile window. The player's data sits under one panel, which the window holds as a
// whole, while the loading cover stays outside that panel.
void BuildPlayerProfileWindow(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<PlayerProfileWindow>();
    window->MenuHeader = "Shared/ProfileWindow/Header";
    // These flags differ per window: the main menu asks for the player info in the top bar, while
    // this window shows the same data itself and turns it off together with the currency.
    window->PlayerInfoActive = false;
    window->CurrencyActive = false;
    engine::GameObject* panel = Child("Panel", &root);
    window->_playerProfilePanel = panel;
    engine::GameObject* nameObject = Child("Name", panel);
    // An input field needs a separate text to write into, so the ui::Text is a child and is linked
    // through textComponent. The size fitter below goes on the field's own object, not on the
    // text's.
    auto* field = nameObject->AddComponent<ui::InputField>();
    field->textComponent = Child("Text", nameObject)->AddComponent<ui::Text>();
    field->SetCharacterLimit(25);
    nameObject->AddComponent<InputFieldContentSizeFitter>();
    window->_nameInputField = field;
    window->_editIcon = Child("EditIcon", panel)->AddComponent<ui::Image>();
    window->_killText = Child("Kills", panel)->AddComponent<ui::Text>();
    window->_winText = Child("Wins", panel)->AddComponent<ui::Text>();
    window->_playTimeText = Child("PlayTime", panel)->AddComponent<ui::Text>();
    window->_matchesText = Child("Matches", panel)->AddComponent<ui::Text>();
    window->_accuracyText = Child("Accuracy", panel)->AddComponent<ui::Text>();
    window->_headshotPerText = Child("Headshots", panel)->AddComponent<ui::Text>();
    window->_killDeathRadial = Gauge("KillDeath", panel);
    window->_winLoseRadial = Gauge("WinLose", panel);
    window->_weaponList = Child("Weapons", panel);
    window->_uiObjectRotater = Child("CharacterArea", panel)->AddComponent<UIObjectRotater>();
    // A sibling of the panel and not its child, so switching the panel off does not take the
    // loading cover with it.
    window->_loadingPanel = Child("Loading", &root);
    // Only the key is stored, so the row's builder must be registered as well before the window
    // can make rows; Register adds both.
    window->_itemTemplate = kProfileWeaponItem;
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

void BuildMainMenuWindow(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<UIWindowHandler::Torvex2::MainMenu::MainMenuWindow>();
    window->PlayerInfoActive = true;
    window->FreeChestActive = true;
    window->HeaderActive = false;
    // Play opens the mode window, closing the others.
    Child("PlayButton", &root)->AddComponent<ui::Button>()->AddClickListener([] {
        // The controller is fetched when the button is clicked and not while building, so this
        // window can be built before the controller exists.
        UIWindowHandler::WindowController::Instance()->GetWindow<UIWindowHandler::Torvex2::MainMenu::ModeWindow>(true, true);
    });
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

// One mode of the mode window; its looks are the animator's "LockedType" and "IsSelected".
void BuildModeButton(engine::GameObject& root) {
    // The mode window's entries come from this builder. The root itself is the clickable part and
    // also carries the animator, so the looks apply to the whole entry and its three texts.
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Image>();
    root.AddComponent<ui::Button>();
    root.AddComponent<media::Animator>();
    auto* button = root.AddComponent<UIWindowHandler::Torvex2::MainMenu::Extra::ModeButton>();
    button->_name = Child("Name", &root)->AddComponent<ui::Text>();
    button->_lockReason = Child("LockReason", &root)->AddComponent<ui::Text>();
    button->_description = Child("Description", &root)->AddComponent<ui::Text>();
}

// Builds the mode window with an empty parent for the mode buttons, which are made later from
// their own template. Its two buttons work differently: the room list button opens a window
// through the controller's data, and the play button calls the window's own method.
void BuildModeWindow(engine::GameObject& root) {
    using UIWindowHandler::Torvex2::MainMenu::ModeWindow;
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<ModeWindow>();
    window->CloseActionType = CloseActionTypes::Destroy;
    window->_gameModeButtonParent = Child("Modes", &root)->GetTransform();
    auto* roomList = Child("RoomListButton", &root)->AddComponent<UIWindowHandler::WindowButton>();
    // Stored before the target is looked up, so the window can still reach the button and give it
    // a target when there was no controller at this point.
    window->_roomListButton = roomList;
    // A template is made before the controller wakes; the live windows find their target.
    if (auto* controller = UIWindowHandler::WindowController::TryInstance())
        roomList->ChangeButtonTarget(controller->Data().GetTemplate(typeid(UIWindowHandler::Torvex2::MainMenu::RoomListWindow)),
                                     ButtonActions::OpenWindow);
    // The click handler holds an engine::Ref and not the raw pointer. If the window is gone when
    // the click arrives, Get() gives null and the click does nothing, where a raw pointer would
    // dangle. The level-up and lobby windows and BoundButton follow the same pattern.
    const engine::Ref<ModeWindow> self(window);
    Child("PlayButton", &root)->AddComponent<ui::Button>()->AddClickListener([self] {
        if (ModeWindow* w = self.Get()) w->_PlayButtonClick();
    });
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

// Above everything, out of the histories and the back key's reach, destroyed once closed; it leaves
// the top bar's panels as the window below set them.
void BuildLoadingWindow(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<UIWindowHandler::Torvex2::MainMenu::LoadingWindow>();
    window->AlwaysTop = true;
    window->AddToHistory = false;
    window->BackFunction = false;
    window->CloseActionType = CloseActionTypes::Destroy;
    window->DontTouch = true;
    window->_mainTitle = Child("Title", &root)->AddComponent<ui::Text>();
    auto* bar = Child("LoadingImage", &root)->AddComponent<ui::Image>();
    // The bar starts empty, so it does not flash as full before the first progress value arrives.
    bar->SetFillAmount(0.0f);
    window->_loadingImage = bar;
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

// Shows the new level over every other window; its button closes it. A notice, not a place: out
// of the histories, so going back never shows it again.
void BuildLevelUpWindow(engine::GameObject& root) {
    // CloseActionType is not set here, so the window keeps the default of its class, unlike the
    // loading window, which asks to be destroyed.
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<UIWindowHandler::Torvex2::MainMenu::LevelUpWindow>();
    window->HeaderActive = false;
    window->AddToHistory = false;
    window->_newLevelText = Child("NewLevel", &root)->AddComponent<ui::Text>();
    engine::Ref<UIWindowHandler::Torvex2::MainMenu::LevelUpWindow> self(window);
    Child("CloseButton", &root)->AddComponent<ui::Button>()->AddClickListener([self] {
        if (auto* w = self.Get()) w->_CloseWindow();
    });
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

// One seat: its look is the animator's "State".
void BuildNetworkLobbyPlayerItem(engine::GameObject& root) {
    // The animator is stored in the item because a seat has no texts or child widgets: changing
    // its state is the one way this template offers to show a change.
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Image>();
    auto* item = root.AddComponent<UIWindowHandler::Torvex2::MainMenu::NetworkLobbyPlayerItem>();
    item->_animator = root.AddComponent<media::Animator>();
}

// The searching-for-battle window: out of the histories (the back key does not cancel a search),
// destroyed once closed.
void BuildNetworkLobbyWindow(engine::GameObject& root) {
    using UIWindowHandler::Torvex2::MainMenu::NetworkLobbyWindow;
    // Builds two stages in one window: the search, with header, seats, elapsed time and cancel
    // button, which is visible at once, and the match-starting panel, which is made hidden. Both
    // exist from the start, so moving from one to the other only needs the panel switched on.
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<NetworkLobbyWindow>();
    window->AddToHistory = false;
    window->BackFunction = false;
    window->HeaderActive = false;
    window->CloseActionType = CloseActionTypes::Destroy;
    // The seats are not made here. The window gets the key of the seat template and the parent to
    // put them under, so their number is not fixed by this builder.
    window->_seatTemplate = kNetworkLobbyPlayerItem;
    window->_headerText = Child("Header", &root)->AddComponent<ui::Text>();
    window->_seatParent = Child("Seats", &root)->GetTransform();
    window->_matchMakingTimeText = Child("MatchMakingTime", &root)->AddComponent<ui::Text>();
    auto* cancel = Child("CancelButton", &root)->AddComponent<ui::Button>();
    window->_cancelButton = cancel;
    engine::Ref<NetworkLobbyWindow> self(window);
    cancel->AddClickListener([self] {
        if (auto* w = self.Get()) w->_StopMatchMaking();
    });
    // Countdown, map name, mode and preview slider all hang below this inactive panel, so
    // activating it reveals them together. A widget that must show during the search belongs under
    // the root instead.
    engine::GameObject* starting = Child("MatchStarting", &root, false);
    window->_matchStartingPanel = starting;
    window->_countdownText = Child("Countdown", starting)->AddComponent<ui::Text>();
    window->_countdownImage = Child("CountdownImage", starting)->AddComponent<ui::Image>();
    engine::GameObject* mapName = Child("MapName", starting);
    window->_mapNameGroup = mapName;
    window->_mapNameText = Child("Text", mapName)->AddComponent<ui::Text>();
    window->_gameModeText = Child("GameMode", starting)->AddComponent<ui::Text>();
    engine::GameObject* slider = Child("PreviewSlider", starting);
    // The animator sits on the slider while the images sit on its child strip, so the previews
    // move along with whatever the animation does to their parents.
    window->_previewSliderAnimator = slider->AddComponent<media::Animator>();
    engine::GameObject* strip = Child("Strip", slider);
    strip->AddComponent<ui::Image>();
    // Lays out the previews from the first position down to the last, both ends included, one per
    // step. If the fields were 300, -300 and 200, the images would stand at 300, 100, -100 and
    // -300, four in total. SliderDistance must be positive, since with zero x never drops and the
    // loop does not end. A first position below the last gives no images.
    for (int32_t x = window->SliderFirstImagePosition; x >= window->SliderLastPosition; x -= window->SliderDistance) {
        engine::GameObject* image = Child("Preview", strip);
        image->AddComponent<ui::Image>();
        // The steps are counted in whole numbers and converted only here, so no rounding error
        // builds up along the strip.
        image->GetComponent<ui::RectTransform>()->SetAnchoredPosition(glm::vec2(static_cast<float>(x), 0.0f));
    }
    // The window gets the strip's transform and not the single images, so it finds them as
    // children, in the order the loop made them: the first child has the highest x.
    window->_mapPreviewParent = strip->GetTransform();
    engine::GameObject* debug = Child("Debug", &root);
    window->_debugPanel = debug;
    window->SqlQuery = Child("SqlQuery", debug)->AddComponent<ui::Text>();
    window->State = Child("State", debug)->AddComponent<ui::Text>();
    window->RoomProps = Child("RoomProps", debug)->AddComponent<ui::Text>();
    window->TimePassed = Child("TimePassed", debug)->AddComponent<ui::Text>();
    window->MyElo = Child("MyElo", debug)->AddComponent<ui::Text>();
    window->EloRange = Child("EloRange", debug)->AddComponent<ui::Text>();
    Child("FindingPlayers", &root);
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

// The chat of the match screen: its panel starts closed; a tap on the panel's background closes it.
void BuildInGameChatWindow(engine::GameObject& root) {
    // Builds the chat window. Unlike the other windows here it gets no window animation: the
    // window object stays in place, and opening or closing the chat means switching its inner
    // panel.
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<InGameChatWindow>();
    window->AddToHistory = false;
    window->HeaderActive = false;
    engine::GameObject* panel = Child("ChatPanel", &root, false);
    panel->AddComponent<ui::Image>();
    window->_chatPanel = panel;
    // Only handed over: no click handler is bound here, so the wiring of this button is the
    // window's own work. The same holds for the input field.
    window->_closeButton = Child("CloseButton", panel)->AddComponent<ui::Button>();
    engine::GameObject* input = Child("InputField", panel);
    auto* field = input->AddComponent<ui::InputField>();
    field->textComponent = Child("Text", input)->AddComponent<ui::Text>();
    window->_inputField = field;
    // Fetched and not added, because the widget comes with its RectTransform; the messages made
    // from the chat item template need this rectangle as their list.
    window->_listPanel = Child("List", panel)->GetComponent<ui::RectTransform>();
    auto* tabs = Child("Tabs", panel)->AddComponent<TabViewController>();
    // The tab view makes its tabs from this key and the window makes its messages from another.
    // RegisterInGame registers both next to the window, so the three have to stay together there.
    tabs->_buttonTemplate = kChatTabButton;
    window->_tabViewController = tabs;
    window->_chatItemTemplate = kChatItem;
}

// A tab is a plain button with its label on a child named "Text". No component keeps a reference
// to that label, so code that sets it has to find it through the object; keep the child when
// changing this template.
void BuildChatTabButton(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Image>();
    root.AddComponent<ui::Button>();
    Child("Text", &root)->AddComponent<ui::Text>();
}

// A message is a single text on the root itself, so the code that makes one can take the ui::Text
// straight from the new object.
void BuildChatItem(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Text>();
}

// The room windows: destroyed once closed, so each opening binds its buttons once and the list's
// rows go with their window.
template <class W>
ui::Button* BoundButton(const char* name, engine::GameObject* parent, W* window, void (W::*handler)()) {
    // Makes a button that calls the given method of the window on each click. The method must take
    // no arguments and return nothing. The button is returned for windows that keep it, to disable
    // it for example; others ignore the result and the binding still works.
    auto* button = Child(name, parent)->AddComponent<ui::Button>();
    const engine::Ref<W> self(window);
    button->AddClickListener([self, handler] {
        if (W* w = self.Get()) (w->*handler)();
    });
    return button;
}

// The search part shared by the room list and the create room window. It names members of W
// directly, so a window type that uses it needs _searchRoomName, _searchRoomResult and a
// _SearchRoom method; without one of them the call does not compile.
template <class W>
void BuildRoomSearch(engine::GameObject& root, W* window) {
    engine::GameObject* search = Child("Search", &root);
    engine::GameObject* nameObject = Child("RoomName", search);
    auto* field = nameObject->AddComponent<ui::InputField>();
    field->textComponent = Child("Text", nameObject)->AddComponent<ui::Text>();
    window->_searchRoomName = field;
    window->_searchRoomResult = Child("Result", search)->AddComponent<ui::Text>();
    BoundButton("SearchButton", search, window, &W::_SearchRoom);
}

// One row of the room list. The root is the button, so the whole row can be clicked, and the
// animator on it can change the look of the row as one piece.
void BuildRoomListItem(engine::GameObject& root) {
    using UIWindowHandler::Torvex2::MainMenu::Extra::RoomListItem;
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Image>();
    root.AddComponent<ui::Button>();
    root.AddComponent<media::Animator>();
    auto* row = root.AddComponent<RoomListItem>();
    row->_roomNameText = Child("RoomName", &root)->AddComponent<ui::Text>();
    row->_gameModeText = Child("GameMode", &root)->AddComponent<ui::Text>();
    row->_mapNameText = Child("MapName", &root)->AddComponent<ui::Text>();
    row->_playerCountText = Child("PlayerCount", &root)->AddComponent<ui::Text>();
}

// Builds the room list with an empty parent for its rows. Join is kept in a field besides being
// bound, so the window can change its state; refresh is only bound, as the window has no use for
// the button itself.
void BuildRoomListWindow(engine::GameObject& root) {
    using UIWindowHandler::Torvex2::MainMenu::RoomListWindow;
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<RoomListWindow>();
    window->CloseActionType = CloseActionTypes::Destroy;
    window->_roomListItemParent = Child("Rooms", &root)->GetTransform();
    // Starts hidden, so the notice does not show before the window has found out whether there are
    // rooms.
    window->_noRoomInfo = Child("NoRoomInfo", &root, false);
    window->_joinRoomButton = BoundButton("JoinButton", &root, window, &RoomListWindow::_JoinSelectedRoom);
    BoundButton("RefreshButton", &root, window, &RoomListWindow::_RefreshRoomsButtonClick);
    engine::GameObject* info = Child("Info", &root);
    window->_playerCountText = Child("PlayerCount", info)->AddComponent<ui::Text>();
    window->_roomCountText = Child("RoomCount", info)->AddComponent<ui::Text>();
    window->_regionText = Child("Region", info)->AddComponent<ui::Text>();
    window->_pingText = Child("Ping", info)->AddComponent<ui::Text>();
    BuildRoomSearch(root, window);
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

// Builds the room creation form. Map, mode and limit each get a group with a value text and a next
// and previous button; the names repeat between the groups, so a lookup by name must start from
// the right group.
void BuildCreateRoomWindow(engine::GameObject& root) {
    using UIWindowHandler::Torvex2::MainMenu::CreateRoomWindow;
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<CreateRoomWindow>();
    window->CloseActionType = CloseActionTypes::Destroy;
    engine::GameObject* map = Child("Map", &root);
    window->_mapPreviewImage = Child("Preview", map)->AddComponent<ui::Image>();
    window->_mapNameText = Child("Name", map)->AddComponent<ui::Text>();
    window->_mapDescriptionText = Child("Description", map)->AddComponent<ui::Text>();
    // The six next and previous buttons are only stored here. The window binds them itself, while
    // create and search are bound by this builder; binding these here too would make one click
    // step twice.
    window->_nextMapButton = Child("Next", map)->AddComponent<ui::Button>();
    window->_previousMapButton = Child("Previous", map)->AddComponent<ui::Button>();
    engine::GameObject* mode = Child("GameMode", &root);
    window->_gameModeNameText = Child("Name", mode)->AddComponent<ui::Text>();
    window->_nextGameModeButton = Child("Next", mode)->AddComponent<ui::Button>();
    window->_previousGameModeButton = Child("Previous", mode)->AddComponent<ui::Button>();
    engine::GameObject* limit = Child("Limit", &root);
    window->_limitText = Child("Value", limit)->AddComponent<ui::Text>();
    window->_nextLimitButton = Child("Next", limit)->AddComponent<ui::Button>();
    window->_previosLimitButton = Child("Previous", limit)->AddComponent<ui::Button>();
    engine::GameObject* nameObject = Child("RoomName", &root);
    auto* field = nameObject->AddComponent<ui::InputField>();
    field->textComponent = Child("Text", nameObject)->AddComponent<ui::Text>();
    // The input is cut at 20 characters, so a longer room name cannot be typed; the player name in
    // the profile window allows 25.
    field->SetCharacterLimit(20);
    window->_roomNameInputField = field;
    window->_createButton = BoundButton("CreateButton", &root, window, &CreateRoomWindow::_CreateGame);
    // The lock is an image that starts hidden and is made after the create button. The window
    // switches the whole object, so anything added to explain the lock belongs below it.
    engine::GameObject* lock = Child("CreationLock", &root, false);
    lock->AddComponent<ui::Image>();
    window->_creationLockForLevel = lock;
    BuildRoomSearch(root, window);
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

}  // namespace

// Registers the chat window together with the two templates it makes its parts from. It stands
// apart so that the chat can be had without the menu windows; Register calls it too, so a caller
// of Register does not need it.
void RegisterInGame(engine::Prefabs& prefabs) {
    prefabs.Register(kInGameChatWindow, &BuildInGameChatWindow);
    prefabs.Register(kChatTabButton, &BuildChatTabButton);
    prefabs.Register(kChatItem, &BuildChatItem);
}

// Registers the full set, row and button templates included, because the windows refer to those by
// key. A new window needs its key, its builder and a line here; without the line the builder
// compiles but cannot be reached through its key.
void Register(engine::Prefabs& prefabs) {
    prefabs.Register(kCanvasView, &BuildCanvasView);
    prefabs.Register(kMainMenuWindow, &BuildMainMenuWindow);
    prefabs.Register(kLoadingWindow, &BuildLoadingWindow);
    prefabs.Register(kPlayerProfileWindow, &BuildPlayerProfileWindow);
    prefabs.Register(kLevelUpWindow, &BuildLevelUpWindow);
    prefabs.Register(kProfileWeaponItem, &BuildProfileWeaponItem);
    prefabs.Register(kNetworkLobbyWindow, &BuildNetworkLobbyWindow);
    prefabs.Register(kNetworkLobbyPlayerItem, &BuildNetworkLobbyPlayerItem);
    prefabs.Register(kRoomListWindow, &BuildRoomListWindow);
    prefabs.Register(kRoomListItem, &BuildRoomListItem);
    prefabs.Register(kCreateRoomWindow, &BuildCreateRoomWindow);
    prefabs.Register(kModeWindow, &BuildModeWindow);
    prefabs.Register(kModeButton, &BuildModeButton);
    RegisterInGame(prefabs);
    RoomLoadingCanvasTemplate::Register(prefabs);
    HUDLayoutTemplates::RegisterEditor(prefabs);
}

}  // namespace MenuTemplates
