/*
 * Drives a loading bar from reported percentages. UpdateLoadingWindowData moves a target fraction,
 * and Update eases the drawn fill towards it frame by frame; enabling sets both back to zero. Each
 * report and each enabling also restarts a single countdown, which closes the window through the
 * controller unless disabling cancels it first.
 */
#include "menu/LoadingWindow.h"

#include <algorithm>
#include <cmath>

#include "menu/WindowController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace UIWindowHandler::Torvex2::MainMenu {

namespace {

constexpr float kFillSpeed = 6.0f;

}  // namespace

void LoadingWindow::UpdateLoadingWindowData(const std::string& text, float percentage, bool additionalPercentage) {
    if (ui::Text* title = _mainTitle.Get()) title->SetText(text);
    // A NaN or infinity taken into the target would stay there, as no later plain report could
    // compare greater than it.
    if (std::isfinite(percentage)) {
        const float p = percentage / 100.0f;
        // From a target of 0.3, an additional 20 gives 0.5, while a plain 20 leaves 0.3, so a
        // late, lower report does not pull the bar back.
        if (additionalPercentage) {
            _fillingValuePercentageTarget += p;
        } else if (p > _fillingValuePercentageTarget) {
            _fillingValuePercentageTarget = p;
        }
    }
    StartSafeCheckToClose();
}

void LoadingWindow::OnEnable() {
    if (ui::Image* image = _loadingImage.Get()) image->SetFillAmount(0.0f);
    _fillingValuePercentageTarget = 0.0f;
    StartSafeCheckToClose();
}

void LoadingWindow::OnDisable() {
    StopRoutine(_safeCheckToClose);
    _safeCheckToClose = {};
}

void LoadingWindow::Update() {
    ui::Image* image = _loadingImage.Get();
    if (!image) return;
    // Capped, so a long frame lands on the target instead of overshooting it.
    const float factor = std::min(engine::Time::deltaTime() * kFillSpeed, 1.0f);
    const float fill = image->FillAmount();
    // A frame of 0.05 s gives a factor of 0.3, so a fill of 0 with a target of 0.5 moves to 0.15.
    image->SetFillAmount(fill + (_fillingValuePercentageTarget - fill) * factor);
}

void LoadingWindow::StartSafeCheckToClose() {
    // The old countdown has to stop first, or it would close the window although a newer report
    // had come in.
    StopRoutine(_safeCheckToClose);
    _safeCheckToClose = StartRoutine(SafeCheckToClose());
}

engine::Routine LoadingWindow::SafeCheckToClose() {
    co_await engine::WaitForSeconds(kSafeCheckSeconds);
    engine::LogError("Safe check close");
    // Cleared before the close, so that an OnDisable caused by it does not try to stop the routine
    // that is still running here.
    _safeCheckToClose = {};
    WindowController::Instance()->CloseWindow<LoadingWindow>(0.0f);
}

}  // namespace UIWindowHandler::Torvex2::MainMenu
