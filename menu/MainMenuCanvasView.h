#pragma once
// The root of the main menu's canvas: where windows are made, the top bar, and the panels each
// window shows or hides as it starts opening.
#include "core/events/EventMainMenuWindowChange.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace UIWindowHandler {

class MainMenuCanvasView : public engine::Script {
public:
    MainMenuCanvasView();
    ~MainMenuCanvasView() override;

    // Set by the template.
    engine::Ref<engine::GameObject> _windowParent;
    engine::Ref<engine::GameObject> _topBar;
    engine::Ref<media::Animator> _playerInfoPanelAnimator;  // holds "BackButtonActivation"
    engine::Ref<engine::GameObject> _playerInfoPanel;
    engine::Ref<engine::GameObject> _freeChestPanel;
    engine::Ref<engine::GameObject> _currencyPanel;
    engine::Ref<ui::Image> _topBarImage;
    engine::Ref<ui::Text> _menuHeaderText;

    engine::Transform* WindowParent() const;
    void ActivateBackButton(bool activation);
    void SetTopBarAsLastSibling();
    ui::Canvas* GetCanvas() const;

    void OnWindowChange(EventMainMenuWindowChange& message);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int32_t m_backButtonActivationHash;
};

}  // namespace UIWindowHandler
