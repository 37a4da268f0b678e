#include "boot/MenuTemplates.h"

#include "menu/LoadingWindow.h"
#include "menu/MainMenuCanvasView.h"
#include "menu/MainMenuWindow.h"
#include "menu/WindowAnimationStateMachineBehavior.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/media/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace MenuTemplates {

namespace {

using UIWindowHandler::WindowAnimationStateMachineBehavior;

engine::GameObject* Child(const char* name, engine::GameObject* parent, bool active = true) {
    return ui::Widgets::Create(name, parent, active);
}

void BuildCanvasView(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Canvas>();
    auto* view = root.AddComponent<UIWindowHandler::MainMenuCanvasView>();
    view->_windowParent = Child("Windows", &root);
    engine::GameObject* topBar = Child("TopBar", &root);
    view->_topBar = topBar;
    view->_topBarImage = Child("Background", topBar)->AddComponent<ui::Image>();
    engine::GameObject* playerInfo = Child("PlayerInfo", topBar);
    view->_playerInfoPanel = playerInfo;
    view->_playerInfoPanelAnimator = playerInfo->AddComponent<media::Animator>();
    view->_freeChestPanel = Child("FreeChest", topBar);
    view->_currencyPanel = Child("Currency", topBar);
    view->_menuHeaderText = Child("Header", topBar)->AddComponent<ui::Text>();
}

void BuildMainMenuWindow(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* window = root.AddComponent<UIWindowHandler::Torvex2::MainMenu::MainMenuWindow>();
    window->PlayerInfoActive = true;
    window->FreeChestActive = true;
    window->HeaderActive = false;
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
    bar->SetFillAmount(0.0f);
    window->_loadingImage = bar;
    WindowAnimationStateMachineBehavior::AddWindowAnimation(root);
}

}  // namespace

void Register(engine::Prefabs& prefabs) {
    prefabs.Register(kCanvasView, &BuildCanvasView);
    prefabs.Register(kMainMenuWindow, &BuildMainMenuWindow);
    prefabs.Register(kLoadingWindow, &BuildLoadingWindow);
}

}  // namespace MenuTemplates
