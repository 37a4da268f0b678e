#pragma once
// The persistent no-internet overlay: shown by whoever finds the internet missing, hidden by a
// verified reachability status or by a successful try-again.
#include "core/SingletonComponent.h"
#include "core/events/EventNetworkStatusChange.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

class InternetProblemUI : public SingletonComponent<InternetProblemUI> {
public:
    InternetProblemUI();
    ~InternetProblemUI() override;

    // Set by the scene before the overlay wakes.
    engine::Ref<ui::Canvas> Canvas;
    engine::Ref<ui::Button> TryAgainButton;
    engine::Ref<ui::Image> WaitingImage;  // shown in place of the button while waiting

    // Shows the overlay with the try-again button, without the waiting image.
    void ActivateCanvas();
    void DisableCanvas();
    // The try-again button: hides the overlay when the internet is available, else shows the
    // waiting image instead of the button. It starts no check of its own.
    void Click_Button();
    void OnNetworkStatusChange(EventNetworkStatusChange& message);
    // Kept for the screens that call it; the button's one action is bound when the overlay wakes.
    void SetButtonAction() {}

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PopTryWaitingImagebutton();
    void ShowButton(bool showButton);

    int m_clickListener = 0;
};
