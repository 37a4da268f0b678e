/*
 * Fits the shared parts of the menu canvas to the window being opened. While enabled, it receives
 * window changes from the event manager, and OnWindowChange copies the flags of the opening window
 * onto the panels, the top bar image and the header. The other methods serve callers that place
 * windows, order the top bar or switch the back button. Template references left unset are
 * skipped, except the window parent, for which this object's own transform stands in.
 */
#include "menu/MainMenuCanvasView.h"

#include "core/EventManager.h"
#include "menu/WindowBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/services/Localization.h"
#include "platform/ui/Culture.h"

namespace UIWindowHandler {

MainMenuCanvasView::MainMenuCanvasView() : m_backButtonActivationHash(media::Animator::StringToHash("BackButtonActivation")) {}
MainMenuCanvasView::~MainMenuCanvasView() = default;

engine::Transform* MainMenuCanvasView::WindowParent() const {
    return _windowParent ? _windowParent->GetTransform() : GetGameObject()->GetTransform();
}

void MainMenuCanvasView::ActivateBackButton(bool activation) {
    if (media::Animator* animator = _playerInfoPanelAnimator.Get()) {
        // The current value is read first, so repeated calls with the same activation write
        // nothing to the animator.
        if (animator->GetBool(m_backButtonActivationHash) != activation) animator->SetBool(m_backButtonActivationHash, activation);
    }
}

void MainMenuCanvasView::SetTopBarAsLastSibling() {
    if (_topBar) _topBar->GetTransform()->SetAsLastSibling();
}

ui::Canvas* MainMenuCanvasView::GetCanvas() const { return GetGameObject()->GetComponent<ui::Canvas>(); }

void MainMenuCanvasView::OnEnable() {
    EventManager::RegisterHandler<EventMainMenuWindowChange, &MainMenuCanvasView::OnWindowChange>(this);
}

// Has to name the same event and method as OnEnable, or the handler would stay registered after
// the view is disabled.
void MainMenuCanvasView::OnDisable() {
    EventManager::UnregisterHandler<EventMainMenuWindowChange>(this, &MainMenuCanvasView::OnWindowChange);
}

void MainMenuCanvasView::OnWindowChange(EventMainMenuWindowChange& message) {
    const ::WindowBase* window = message.WindowBase();
    // Only the start of an opening counts. A closing window, or one marked DontTouch, leaves the
    // panels as the previous window set them.
    if (!window || message.WindowState() != WindowStates::Openning || window->DontTouch) return;
    if (_playerInfoPanel) _playerInfoPanel->SetActive(window->PlayerInfoActive);
    if (_freeChestPanel) _freeChestPanel->SetActive(window->FreeChestActive);
    if (_currencyPanel) _currencyPanel->SetActive(window->CurrencyActive);
    if (_topBarImage) _topBarImage->SetEnabled(window->TopBarBackgroundImageActive);
    if (ui::Text* header = _menuHeaderText.Get()) {
        // The component and its object are switched together, so the header does not stay hidden
        // because one of the two was left off.
        header->SetEnabled(window->HeaderActive);
        header->GetGameObject()->SetActive(window->HeaderActive);
        if (window->HeaderActive) {
            // An empty header key is not looked up and gives an empty text.
            const std::string text =
                window->MenuHeader.empty() ? std::string() : platform::services::Localization::Translate(window->MenuHeader);
            // Upper-casing comes after the translation, since the key itself must reach the lookup
            // unchanged.
            header->SetText(ui::Culture::ToUpper(text));
        }
    }
}

}  // namespace UIWindowHandler
