#pragma once
// The main menu as the app reaches it: the loading scene's persistent managers (the window
// controller with its templates, the audio manager), then the main-menu scene. Test windows are
// added to the controller's templates the way the data file adds the game's.
#include <functional>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/SceneChangeHelper.h"
#include "core/events/EventMainMenuWindowChange.h"
#include "menu/MainMenuCanvasView.h"
#include "menu/MainMenuWindow.h"
#include "menu/WindowAnimationStateMachineBehavior.h"
#include "menu/WindowBase.h"
#include "menu/WindowController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tests/boot/BootWorld.h"

namespace torvex::test {

using UIWindowHandler::WindowController;
using UIWindowHandler::Torvex2::MainMenu::MainMenuWindow;

// Every window-change message, in order.
struct WindowChangeRecord {
    std::vector<std::pair<WindowBase*, WindowStates>> changes;
    void OnChange(EventMainMenuWindowChange& m) { changes.emplace_back(m.WindowBase(), m.WindowState()); }
    int Count(WindowStates state) const {
        int n = 0;
        for (const auto& c : changes) n += c.second == state ? 1 : 0;
        return n;
    }
};

class MenuWorld : public BootWorld {
protected:
    void SetUpWorld() override {
        BootWorld::SetUpWorld();
        EventManager::RegisterHandler<EventMainMenuWindowChange, &WindowChangeRecord::OnChange>(&record);
    }
    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventMainMenuWindowChange>(&record, &WindowChangeRecord::OnChange);
        BootWorld::TearDownWorld();
    }

    // A template of window class T made from a prefab of that name, added to the controller's list.
    template <class T>
    T* AddTemplate(const std::string& name, const std::function<void(T&)>& configure = {}) {
        World().GetPrefabs().Register(name, [configure](engine::GameObject& root) {
            T* window = root.AddComponent<T>();
            if (configure) configure(*window);
            UIWindowHandler::WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
        });
        engine::Transform* templates = Controller()->GetGameObject()->GetTransform()->Find("WindowTemplates");
        engine::GameObject* made = World().Instantiate(name, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), templates);
        T* window = made->GetComponent<T>();
        Controller()->_data->_windowList.emplace_back(window);
        return window;
    }

    WindowController* Controller() { return WindowController::Instance(); }
    WindowBase* MainTemplate() { return Controller()->Data().MainWindow(); }

    void LoadMainMenu() {
        SceneChangeHelper::LoadScene(2);
        StepFrames(1);
    }
    // The loading scene, then the main menu until its main window has opened.
    MainMenuWindow* EnterMainMenu() {
        LoadLoadingScene();
        LoadMainMenu();
        EXPECT_TRUE(StepUntil([this] { return OpenedMain() != nullptr; }, 400));
        return OpenedMain();
    }
    MainMenuWindow* OpenedMain() {
        for (WindowBase* w : Controller()->CreatedWindows()) {
            if (auto* main = dynamic_cast<MainMenuWindow*>(w); main && main->WindowState() == WindowStates::Opened) return main;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> Live() {
        std::vector<T*> out;
        for (WindowBase* w : Controller()->CreatedWindows()) {
            if (auto* t = dynamic_cast<T*>(w)) out.push_back(t);
        }
        return out;
    }
    static float Mirror(WindowBase* window) { return window->_animator->GetFloat("Mirror"); }
    bool BackButtonShown() {
        return Controller()->CanvasView()->_playerInfoPanelAnimator->GetBool("BackButtonActivation");
    }
    // Steps until every window has finished its animation (at most 2 s).
    void Settle() { StepSeconds(1.0f); }

    WindowChangeRecord record;
};

}  // namespace torvex::test
