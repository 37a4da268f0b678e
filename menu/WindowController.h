#pragma once
// The persistent window controller: makes menu windows from the templates of its data, opens and
// closes them through their animators, keeps the histories the back key walks, reuses a window
// whose class is already made, and brings up the main window whenever the main menu is entered.
//
// Generic operations (T a window class) accept subclasses of T; the operations taking a window or
// a template compare exact classes. Both histories hold templates, never live windows. Closing
// never removes a window from the created list: a window leaves it when it reports Closed with
// the close action Destroy.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/SingletonComponent.h"
#include "core/events/EventSceneChange.h"
#include "menu/WindowBase.h"
#include "menu/WindowControllerData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace ui {
class Canvas;
}

namespace UIWindowHandler {

class MainMenuCanvasView;

class WindowController : public SingletonComponent<WindowController> {
public:
    WindowController();
    ~WindowController() override;

    // Set by the scene before the controller wakes.
    std::shared_ptr<WindowControllerData> _data;
    std::string CanvasViewTemplate = "MainMenuCanvasView";  // the prefab of the main-menu canvas

    template <class T>
    T* CreateWindow(bool activation) {
        return static_cast<T*>(CreateMatching(&IsA<T>, activation, nullptr));
    }
    template <class T>
    T* CreateWindow(bool closeOthers, bool activation) {
        if (closeOthers) CloseWindowsExceptOne<T>();
        return CreateWindow<T>(activation);
    }
    template <class T>
    T* CreateWindow(WindowBase::StateListener OnCloseTransitionEnded, bool activation) {
        return static_cast<T*>(CreateMatching(&IsA<T>, activation, std::move(OnCloseTransitionEnded)));
    }
    template <class T>
    T* GetWindow(bool forceCreate) {
        return static_cast<T*>(GetMatching(&IsA<T>, forceCreate));
    }
    template <class T>
    T* GetWindow(bool closeOthers, bool forceCreate) {
        if (closeOthers) CloseWindowsExceptOne<T>();
        return GetWindow<T>(forceCreate);
    }
    template <class T>
    bool IsWindowExist() const {
        return FindMatching(&IsA<T>) != nullptr;
    }
    bool IsWindowExist(const WindowBase* targetWindow) const;
    template <class T>
    void CloseWindow(float delay) {
        CloseMatching(&IsA<T>, delay);
    }
    template <class T>
    void CloseWindowsExceptOne() {
        CloseAllBut([](const WindowBase* w) { return IsA<T>(w); });
    }

    void OpenWindow(WindowBase* targetWindow, bool mirror);
    void CloseWindow(WindowBase* windowBase, bool mirror);
    void CloseWindowsExceptOne(WindowBase* windowBase);
    void CloseWindows(bool mirror, bool backButton);
    void CloseWindowsAndGoBack();
    WindowBase* GetCurrentWindow() const;
    void ClearHistory();
    ui::Canvas* GetCanvas() const;
    bool IsReady() const { return m_isReady; }
    const WindowControllerData& Data() const { return *_data; }

    MainMenuCanvasView* CanvasView() const { return _instantiatedMainMenuCanvasView.Get(); }
    std::vector<WindowBase*> CreatedWindows() const;
    std::vector<WindowBase*> CloseHistory() const;
    std::vector<WindowBase*> OpenHistory() const;

    void OnSceneChange(EventSceneChange& message);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    using Match = bool (*)(const WindowBase*);
    template <class T>
    static bool IsA(const WindowBase* window) {
        return dynamic_cast<const T*>(window) != nullptr;
    }
    struct Created {
        engine::Ref<WindowBase> window;
        int listener = 0;
    };

    WindowBase* CreateMatching(Match match, bool activation, WindowBase::StateListener extra);
    WindowBase* GetMatching(Match match, bool forceCreate);
    WindowBase* FindMatching(Match match) const;
    void CloseMatching(Match match, float delay);
    void CloseAllBut(const std::function<bool(const WindowBase*)>& keep);
    WindowBase* Instantiate(WindowBase* templateWindow);
    void AddWindowToCloseHistory(WindowBase* templateWindow);
    void RemoveFromOpenHistory(WindowBase* templateWindow);
    void OnWindowStateChange(WindowBase* window, WindowStates state);
    void WindowClosedAction(WindowBase* window);
    void PruneCreated();
    engine::Routine LateOpen();
    engine::Routine DelayedClose(engine::Ref<WindowBase> window, float delay);

    engine::Ref<MainMenuCanvasView> _instantiatedMainMenuCanvasView;
    std::vector<Created> _createdWindowList;
    std::vector<engine::Ref<WindowBase>> _windowCloseHistory;
    std::vector<engine::Ref<WindowBase>> _windowOpenHistory;
    bool m_isReady = false;
    float _lastTime = 0.0f;
    engine::RoutineHandle m_lateOpen;
};

}  // namespace UIWindowHandler
