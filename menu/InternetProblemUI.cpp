/*
 * Drives the no-internet overlay, which is either hidden, offering the try-again button or showing
 * the waiting image. ActivateCanvas opens it with the button, a failed try swaps in the image, and
 * a verified status or a successful try closes it.
 */
#include "menu/InternetProblemUI.h"

#include "core/EventManager.h"
#include "core/InternetConnectivityChecker.h"
#include "platform/engine/GameObject.h"

InternetProblemUI::InternetProblemUI() = default;
InternetProblemUI::~InternetProblemUI() = default;

void InternetProblemUI::Awake() {
    InitSingleton(this, true);
    // An instance that did not become the singleton must not bind the button.
    if (Instance() != this) return;
    if (TryAgainButton) m_clickListener = TryAgainButton->AddClickListener([this] { Click_Button(); });
}

void InternetProblemUI::OnEnable() {
    // Status changes are heard only while this component is enabled.
    EventManager::RegisterHandler<EventNetworkStatusChange, &InternetProblemUI::OnNetworkStatusChange>(this);
}

void InternetProblemUI::OnDisable() {
    EventManager::UnregisterHandler<EventNetworkStatusChange>(this, &InternetProblemUI::OnNetworkStatusChange);
}

void InternetProblemUI::OnDestroy() {
    // The callback holds a bare this, so it has to go before the object does; 0 means none was
    // bound.
    if (m_clickListener != 0 && TryAgainButton) TryAgainButton->RemoveClickListener(m_clickListener);
    m_clickListener = 0;
}

void InternetProblemUI::ActivateCanvas() {
    if (Canvas) Canvas->SetEnabled(true);
    // Brings the button back if an earlier failed try left the waiting image up.
    ShowButton(true);
}

void InternetProblemUI::DisableCanvas() {
    if (Canvas) Canvas->SetEnabled(false);
}

void InternetProblemUI::Click_Button() {
    const InternetConnectivityChecker* checker = InternetConnectivityChecker::TryInstance();
    if (checker && checker->IsInternetConnectionAvailable()) {
        DisableCanvas();
    } else {
        PopTryWaitingImagebutton();
    }
}

void InternetProblemUI::OnNetworkStatusChange(EventNetworkStatusChange& message) {
    if (message.Status() == ReachabilityStatus::NetVerified) DisableCanvas();
}

void InternetProblemUI::PopTryWaitingImagebutton() { ShowButton(false); }

void InternetProblemUI::ShowButton(bool showButton) {
    if (TryAgainButton) TryAgainButton->GetGameObject()->SetActive(showButton);
    if (WaitingImage) WaitingImage->GetGameObject()->SetActive(!showButton);
}
