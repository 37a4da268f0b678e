/*
 * Keeps the created windows and the two histories in step. Opening reuses a created window of the
 * same class or instantiates the template and notes it in the open history. Bulk closing starts
 * the closing animation and moves the template to the close history; what becomes of the window is
 * decided when it reports Closed to OnWindowStateChange. Going back takes the newest close history
 * entry and opens it mirrored. Entering the main menu makes the canvas and opens the main window,
 * while other scenes reset the lists.
 */
#include "menu/WindowController.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/SceneChangeHelper.h"
#include "core/events/EventMainMenuWindowChange.h"
#include "menu/ChestTimelineContainer.h"
#include "menu/MainMenuCanvasView.h"
#include "menu/MainMenuWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tutorial/TutorialController.h"

namespace UIWindowHandler {

namespace {

constexpr float kBackDebounce = 0.25f;
// Longer than the debounce, so the automatic step back in Update is not swallowed by it.
constexpr float kEmptyMenuBackDelay = 1.25f;
constexpr int32_t kMainMenuSceneIndex = 2;

// A null on either side gives false, so callers can pass expired references or a missing target
// unchecked.
bool SameClass(const WindowBase* a, const WindowBase* b) { return a && b && typeid(*a) == typeid(*b); }

}  // namespace

WindowController::WindowController() = default;
WindowController::~WindowController() = default;

void WindowController::Awake() {
    InitSingleton(this, true);
    // Other methods dereference _data without a check, so an empty set is used when the scene gave
    // none.
    if (!_data) _data = std::make_shared<WindowControllerData>();
}

void WindowController::OnEnable() { EventManager::RegisterHandler<EventSceneChange, &WindowController::OnSceneChange>(this); }

void WindowController::OnDisable() {
    EventManager::UnregisterHandler<EventSceneChange>(this, &WindowController::OnSceneChange);
}

void WindowController::OnSceneChange(EventSceneChange& /*message*/) {
    // Controllers register on enable whether or not they are the singleton; without this test a
    // second one would make its own canvas.
    if (Instance() != this) return;
    // A main window still waiting from the previous entry must not open into the new scene.
    StopRoutine(m_lateOpen);
    if (SceneChangeHelper::IsMainMenu()) {
        PruneCreated();
        engine::GameObject* view = GetGameObject()->GetWorld().Instantiate(CanvasViewTemplate);
        _instantiatedMainMenuCanvasView = view ? view->GetComponent<MainMenuCanvasView>() : nullptr;
        if (!_instantiatedMainMenuCanvasView) engine::LogError("WindowController: the main-menu canvas \"" + CanvasViewTemplate + "\" holds no canvas view");
        m_lateOpen = StartRoutine(LateOpen());
        return;
    }
    _instantiatedMainMenuCanvasView = nullptr;
    _createdWindowList.clear();
    _windowCloseHistory.clear();
    _windowOpenHistory.clear();
    m_isReady = false;
}

// Readiness comes last: after two ends of frame, plus the configured delay when there is a main
// window. Without one the menu still becomes ready.
engine::Routine WindowController::LateOpen() {
    co_await engine::WaitForEndOfFrame();
    if (_data->MainWindow()) {
        co_await engine::WaitForSeconds(_data->MainWindowOpenDelay());
        OpenWindow(_data->MainWindow(), false);
    }
    co_await engine::WaitForEndOfFrame();
    m_isReady = true;
}

void WindowController::Update() {
    if (MainMenuCanvasView* view = _instantiatedMainMenuCanvasView.Get()) view->ActivateBackButton(!_windowCloseHistory.empty());
    const auto* tutorial = TorvexTutorial::TutorialController::TryInstance();
    // Besides the back key, this holds back pruning and the automatic step back while a tutorial
    // or chest timeline runs.
    if ((tutorial && tutorial->IsInTutorial()) || ChestTimelineContainer::IsActive()) return;
    if (GetGameObject()->GetWorld().BackKeyDown()) CloseWindowsAndGoBack();
    PruneCreated();
    // With no window left, the menu goes back by itself. _lastTime is the last accepted back
    // request, not the moment the list emptied: after a request at 10.0 s and an empty list at
    // 10.5 s, this fires on the first frame past 11.25 s.
    if (engine::Time::time() - _lastTime > kEmptyMenuBackDelay && _createdWindowList.empty() && !_windowCloseHistory.empty())
        CloseWindowsAndGoBack();
}

void WindowController::PruneCreated() {
    std::erase_if(_createdWindowList, [](const Created& c) { return !c.window; });
}

WindowBase* WindowController::Instantiate(WindowBase* templateWindow) {
    MainMenuCanvasView* view = _instantiatedMainMenuCanvasView.Get();
    engine::Transform* parent = view ? view->WindowParent() : nullptr;
    engine::GameObject* made = GetGameObject()->GetWorld().Instantiate(templateWindow->GetGameObject()->Name(), glm::vec3(0.0f),
                                                                       glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
    WindowBase* window = made ? made->GetComponent<WindowBase>() : nullptr;
    if (!window) {
        engine::LogError("WindowController: the template \"" + templateWindow->GetGameObject()->Name() + "\" made no window");
        if (made) engine::Destroy(made);
        return nullptr;
    }
    made->SetActive(true);
    // The top bar is put last, after the new window, and only then does an AlwaysTop window move
    // past it.
    if (view) view->SetTopBarAsLastSibling();
    if (window->AlwaysTop) made->GetTransform()->SetAsLastSibling();
    return window;
}

// Makes a new window even when one of the class exists. The first matching template in list order
// wins, and since subclasses match too, a subclass listed before the requested class is the one
// chosen.
WindowBase* WindowController::CreateMatching(Match match, bool activation, WindowBase::StateListener extra) {
    WindowBase* templateWindow = nullptr;
    for (const auto& entry : _data->WindowList()) {
        if (entry && match(entry.Get())) {
            templateWindow = entry.Get();
            break;
        }
    }
    if (!templateWindow) {
        engine::LogError("Target window cannot found please check the window controller data.");
        return nullptr;
    }
    WindowBase* window = Instantiate(templateWindow);
    if (!window) return nullptr;
    const engine::Ref<WindowBase> alive(window);
    const int listener = window->RegisterWindowStateChange([this](WindowBase* w, WindowStates s) { OnWindowStateChange(w, s); });
    _createdWindowList.push_back(Created{window, listener});
    if (activation) window->Open(false);
    _windowOpenHistory.emplace_back(templateWindow);
    if (extra && alive) window->RegisterWindowStateChange(std::move(extra));
    return alive.Get();
}

WindowBase* WindowController::FindMatching(Match match) const {
    for (const Created& c : _createdWindowList) {
        if (WindowBase* w = c.window.Get(); w && match(w)) return w;
    }
    return nullptr;
}

WindowBase* WindowController::GetMatching(Match match, bool forceCreate) {
    if (WindowBase* window = FindMatching(match)) {
        if (!window->GetGameObject()->ActiveSelf()) window->GetGameObject()->SetActive(true);
        return window;
    }
    if (forceCreate) return CreateMatching(match, true, nullptr);
    engine::LogError("Target window couldn't found please use forceCreate or create it first");
    return nullptr;
}

bool WindowController::IsWindowExist(const WindowBase* targetWindow) const {
    for (const Created& c : _createdWindowList) {
        if (SameClass(c.window.Get(), targetWindow)) return true;
    }
    return false;
}

void WindowController::CloseMatching(Match match, float delay) {
    const size_t count = _createdWindowList.size();
    // The starting count bounds the loop if closing adds windows; the test on the current size
    // covers a list that got shorter. CloseAllBut and CloseWindows loop the same way.
    for (size_t i = 0; i < count && i < _createdWindowList.size(); ++i) {
        WindowBase* window = _createdWindowList[i].window.Get();
        if (!window || !match(window)) continue;
        if (delay == 0.0f) {
            window->Close(false);
            AddWindowToCloseHistory(_data->GetTemplate(window));
        } else {
            StartRoutine(DelayedClose(window, delay));
        }
    }
}

// Takes the reference by value, because the coroutine outlives the caller's argument. During the
// wait the window may be destroyed or a scene change may clear the list, and in both cases nothing
// is closed or recorded.
engine::Routine WindowController::DelayedClose(engine::Ref<WindowBase> window, float delay) {
    co_await engine::WaitForSeconds(delay);
    WindowBase* live = window.Get();
    if (!live) co_return;
    const bool listed = std::any_of(_createdWindowList.begin(), _createdWindowList.end(),
                                    [live](const Created& c) { return c.window == live; });
    if (!listed) co_return;
    live->Close(false);
    AddWindowToCloseHistory(_data->GetTemplate(live));
}

void WindowController::CloseAllBut(const std::function<bool(const WindowBase*)>& keep) {
    const size_t count = _createdWindowList.size();
    for (size_t i = 0; i < count && i < _createdWindowList.size(); ++i) {
        WindowBase* window = _createdWindowList[i].window.Get();
        if (!window || keep(window) || window->DontCloseForCloseWindowsCommand) continue;
        window->Close(false);
        AddWindowToCloseHistory(_data->GetTemplate(window));
    }
}

void WindowController::OpenWindow(WindowBase* targetWindow, bool mirror) {
    if (!targetWindow) {
        engine::LogError("WindowController: no window to open");
        return;
    }
    for (const Created& c : _createdWindowList) {
        WindowBase* window = c.window.Get();
        if (!SameClass(window, targetWindow)) continue;
        if (!window->GetGameObject()->ActiveSelf()) window->GetGameObject()->SetActive(true);
        window->Open(false);
        return;
    }
    WindowBase* window = Instantiate(targetWindow);
    if (!window) return;
    const engine::Ref<WindowBase> alive(window);
    // Id 0 belongs to no listener; the real id follows after Open, so the controller hears only
    // states reported after that call. CreateMatching registers before it.
    _createdWindowList.push_back(Created{window, 0});
    _windowOpenHistory.emplace_back(targetWindow);
    window->Open(mirror);
    if (!alive) return;
    _createdWindowList.back().listener =
        window->RegisterWindowStateChange([this](WindowBase* w, WindowStates s) { OnWindowStateChange(w, s); });
}

// Closes the first created window of the exact class and leaves both histories alone; with no
// match it does nothing.
void WindowController::CloseWindow(WindowBase* windowBase, bool mirror) {
    for (const Created& c : _createdWindowList) {
        if (SameClass(c.window.Get(), windowBase)) {
            c.window->Close(mirror);
            return;
        }
    }
}

void WindowController::CloseWindowsExceptOne(WindowBase* windowBase) {
    CloseAllBut([windowBase](const WindowBase* w) { return SameClass(w, windowBase); });
}

void WindowController::CloseWindows(bool mirror, bool backButton) {
    const size_t count = _createdWindowList.size();
    for (size_t i = 0; i < count && i < _createdWindowList.size(); ++i) {
        WindowBase* window = _createdWindowList[i].window.Get();
        if (!window || window->DontCloseForCloseWindowsCommand) continue;
        window->Close(mirror);
        WindowBase* templateWindow = _data->GetTemplate(window);
        // Going back must not record the window being left, or the next back request would return
        // to it.
        if (backButton) {
            RemoveFromOpenHistory(templateWindow);
        } else {
            AddWindowToCloseHistory(templateWindow);
        }
    }
}

void WindowController::CloseWindowsAndGoBack() {
    const float now = engine::Time::time();
    // Applies to the back key, the buttons and Update alike. A request 0.25 s or less after an
    // accepted one is dropped, so one at 10.2 s after one at 10.0 s does nothing.
    if (now - _lastTime <= kBackDebounce) return;
    _lastTime = now;
    if (_windowCloseHistory.empty() || _windowOpenHistory.empty()) {
        engine::LogWarning("There is no window history.");
        CloseWindows(true, true);
        OpenWindow(_data->MainWindow(), true);
        return;
    }
    WindowBase* top = _windowOpenHistory.back().Get();
    if (top && top->BackFunction) {
        WindowBase* target = _windowCloseHistory.back().Get();
        // Example: A was closed and destroyed when B opened, so the close history is [A] and the
        // open history [B]. A is popped, CloseWindows closes B and drops it from the open history,
        // and OpenWindow adds A, leaving the close history empty and the open history [A].
        _windowCloseHistory.pop_back();
        if (dynamic_cast<Torvex2::MainMenu::MainMenuWindow*>(target) &&
            GetGameObject()->GetWorld().Scenes().ActiveSceneIndex() == kMainMenuSceneIndex)
            ClearHistory();
        CloseWindows(true, true);
        OpenWindow(target, true);
        return;
    }
    // A template never wakes: ask whether the live window of its class is up.
    bool shown = false;
    for (const Created& c : _createdWindowList) {
        if (SameClass(c.window.Get(), top) && c.window->GetGameObject()->ActiveInHierarchy()) shown = true;
    }
    // An entry with no visible window would block each later request, so it is dropped and the
    // next request looks at the entry below.
    if (!shown) _windowOpenHistory.pop_back();
    engine::LogError("There is no back button");
}

WindowBase* WindowController::GetCurrentWindow() const {
    return _windowOpenHistory.empty() ? nullptr : _windowOpenHistory.back().Get();
}

void WindowController::ClearHistory() {
    _windowCloseHistory.clear();
    _windowOpenHistory.clear();
}

ui::Canvas* WindowController::GetCanvas() const {
    const MainMenuCanvasView* view = _instantiatedMainMenuCanvasView.Get();
    return view ? view->GetCanvas() : nullptr;
}

void WindowController::AddWindowToCloseHistory(WindowBase* templateWindow) {
    if (!templateWindow) return;
    // Each template is kept once, at its first position: closing A, B, then A again gives [A, B].
    // The open history entry goes even when AddToHistory is false.
    if (templateWindow->AddToHistory &&
        std::find(_windowCloseHistory.begin(), _windowCloseHistory.end(), templateWindow) == _windowCloseHistory.end())
        _windowCloseHistory.emplace_back(templateWindow);
    RemoveFromOpenHistory(templateWindow);
}

void WindowController::RemoveFromOpenHistory(WindowBase* templateWindow) {
    const auto it = std::find_if(_windowOpenHistory.begin(), _windowOpenHistory.end(),
                                 [templateWindow](const engine::Ref<WindowBase>& t) { return SameClass(t.Get(), templateWindow); });
    if (it != _windowOpenHistory.end()) _windowOpenHistory.erase(it);
}

void WindowController::OnWindowStateChange(WindowBase* window, WindowStates state) {
    const engine::Ref<WindowBase> alive(window);
    EventManager::Send(EventMainMenuWindowChange::Create(window, state));
    // An event handler may have destroyed the window, and typeid below dereferences it.
    if (!alive) return;
    if (state == WindowStates::Closed) {
        WindowClosedAction(window);
    } else if (state == WindowStates::Opened && typeid(*window) == typeid(Torvex2::MainMenu::MainMenuWindow)) {
        // Once the main window is fully open, earlier steps no longer count. The test is for the
        // exact class, unlike the cast in CloseWindowsAndGoBack.
        ClearHistory();
    }
}

void WindowController::WindowClosedAction(WindowBase* window) {
    switch (window->CloseActionType) {
        // The hidden window stays in the created list, so a later OpenWindow reuses it.
        case CloseActionTypes::Hide: window->GetGameObject()->SetActive(false); break;
        case CloseActionTypes::Destroy: {
            const auto it = std::find_if(_createdWindowList.begin(), _createdWindowList.end(),
                                         [window](const Created& c) { return c.window == window; });
            if (it != _createdWindowList.end()) {
                // The id is read from the entry, so this comes before the erase. Removing the
                // listener during its own call works because OnWindowStateChanged iterates over a
                // copy.
                window->UnRegisterWindowStateChange(it->listener);
                _createdWindowList.erase(it);
            }
            engine::Destroy(window->GetGameObject());
            break;
        }
        case CloseActionTypes::Nothing: break;
    }
}

std::vector<WindowBase*> WindowController::CreatedWindows() const {
    std::vector<WindowBase*> out;
    for (const Created& c : _createdWindowList) {
        if (c.window) out.push_back(c.window.Get());
    }
    return out;
}

std::vector<WindowBase*> WindowController::CloseHistory() const {
    std::vector<WindowBase*> out;
    for (const auto& t : _windowCloseHistory) out.push_back(t.Get());
    return out;
}

std::vector<WindowBase*> WindowController::OpenHistory() const {
    std::vector<WindowBase*> out;
    for (const auto& t : _windowOpenHistory) out.push_back(t.Get());
    return out;
}

}  // namespace UIWindowHandler
