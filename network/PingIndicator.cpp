/*
 * Turns the ping watch's three events into the look of one image. Awake finds and hides the image
 * and works out the faint end of the blink; the handlers do nothing until that has succeeded. Each
 * handler first ends the running tweens, then sets the image for its own state, so a blink left
 * over from an earlier event can't repaint the new colour.
 */
#include "network/PingIndicator.h"

#include "core/EventManager.h"
#include "core/events/EventPingDisconnectRequest.h"
#include "core/events/EventPingStartWarn.h"
#include "core/events/EventPingStopWarn.h"
#include "network/PingCheckerSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Tween.h"

void PingIndicator::Awake() {
    if (!_settings) {
        engine::LogError("PingCheckerSettings is not assigned!");
        return;
    }
    _myImage = GetGameObject()->GetComponent<ui::Image>();
    if (ui::Image* image = _myImage.Get()) image->SetEnabled(false);
    const glm::vec4& warning = _settings->WarningColor();
    // The faint end keeps the warning's red, green and blue and swaps the alpha alone, so the
    // blink fades without changing hue.
    lowAlphaWarnColor = glm::vec4(warning.r, warning.g, warning.b, _settings->MinAlpha());
    // Set last, so it stays false without settings, and the handlers that read them return early.
    m_ready = true;
}

void PingIndicator::OnEnable() {
    // The flag pairs each registration with one removal: a second enable without a disable between
    // adds no second set of handlers.
    if (m_registered) return;
    EventManager::RegisterHandler<EventPingStartWarn, &PingIndicator::OnPingStartWarn>(this);
    EventManager::RegisterHandler<EventPingStopWarn, &PingIndicator::OnPingStopWarn>(this);
    EventManager::RegisterHandler<EventPingDisconnectRequest, &PingIndicator::OnPingDisconnectRequest>(this);
    m_registered = true;
}

void PingIndicator::OnDisable() {
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventPingStartWarn>(this, &PingIndicator::OnPingStartWarn);
    EventManager::UnregisterHandler<EventPingStopWarn>(this, &PingIndicator::OnPingStopWarn);
    EventManager::UnregisterHandler<EventPingDisconnectRequest>(this, &PingIndicator::OnPingDisconnectRequest);
    m_registered = false;
}

void PingIndicator::StopTweens() {
    if (ui::Image* image = _myImage.Get()) ui::TweenPlayer::On(*image->GetGameObject()).KillAll(false);
}

void PingIndicator::OnPingStartWarn(EventPingStartWarn& /*message*/) {
    ui::Image* image = _myImage.Get();
    if (!m_ready || !image) return;
    StopTweens();
    image->SetEnabled(true);
    image->SetColor(_settings->WarningColor());
    // The tween callback can run after the image is gone, so it holds a reference that is looked
    // up at each step instead of a plain pointer.
    const engine::Ref<ui::Image> target(image);
    ui::TweenOptions blink;
    blink.loops = -1;
    blink.loopType = ui::LoopType::Restart;
    ui::TweenPlayer::On(*image->GetGameObject())
        .PlayColor(_settings->WarningColor(), lowAlphaWarnColor, _settings->BlinkTime(),
                   [target](const glm::vec4& colour) {
                       if (ui::Image* shown = target.Get()) shown->SetColor(colour);
                   },
                   blink);
}

void PingIndicator::OnPingStopWarn(EventPingStopWarn& /*message*/) {
    ui::Image* image = _myImage.Get();
    if (!m_ready || !image) return;
    StopTweens();
    image->SetEnabled(false);
}

// Doesn't turn the image on: the watch sends the warning start before any request, even when both
// fall in the same check, and that start has enabled it. The watch makes no further checks after
// the request, so it sends no stop that would hide the colour.
void PingIndicator::OnPingDisconnectRequest(EventPingDisconnectRequest& /*message*/) {
    ui::Image* image = _myImage.Get();
    if (!m_ready || !image) return;
    StopTweens();
    image->SetColor(_settings->DisconnectColor());
}

bool PingIndicator::IconShown() const {
    const ui::Image* image = _myImage.Get();
    return image && image->Enabled() && image->GetGameObject()->ActiveInHierarchy();
}

glm::vec4 PingIndicator::IconColor() const {
    const ui::Image* image = _myImage.Get();
    return image ? image->Color() : glm::vec4(0.0f);
}
