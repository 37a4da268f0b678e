/*
 * Turns one finger's press, drag and lift into a direction and two virtual axes. A press records
 * the pointer id and centre, and later drags and lifts count only if they carry that id. Changes
 * of direction go through Write, which keeps the stored direction and the axes in step. Update
 * only runs the fade that Release may start.
 */
#include "platform/ui/FloatingJoystick.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VirtualInput.h"

namespace ui {

namespace {

// The centre that keeps a rectangle of the given half size inside [low, high] on each axis; a
// rectangle larger than the bounds is centred in them.
glm::vec2 KeepInside(glm::vec2 centre, glm::vec2 half, glm::vec2 low, glm::vec2 high) {
    for (int i = 0; i < 2; ++i) {
        // The centre's range shrinks by the half size at both ends: bounds -100..100 with half 30
        // allow -70..70. The lo > hi case must be handled apart, as std::clamp is undefined for
        // it.
        const float lo = low[i] + half[i];
        const float hi = high[i] - half[i];
        centre[i] = lo > hi ? (low[i] + high[i]) * 0.5f : std::clamp(centre[i], lo, hi);
    }
    return centre;
}

}  // namespace

void FloatingJoystick::Awake() { Reset(); }

void FloatingJoystick::Reset() {
    m_held = false;
    m_pointer = -1;
    m_fading = false;
    m_alpha = startFadedOut ? 0.0f : 1.0f;
    Write(glm::vec2(0.0f));
}

void FloatingJoystick::OnPointerDown(const PointerEventData& data) {
    if (m_held) return;  // a second finger doesn't take it over
    if (!std::isfinite(data.position.x) || !std::isfinite(data.position.y)) return;
    if (RectTransform* region = m_targetRegion.Get()) {
        const engine::Device& device = engine::World::Get().GetDevice();
        const glm::vec2 screenHalf(static_cast<float>(device.screenWidth) * 0.5f,
                                   static_cast<float>(device.screenHeight) * 0.5f);
        // On an 800x600 screen a press at (500, 200) becomes (100, -100).
        glm::vec2 place = data.position - screenHalf;
        const glm::vec2 regionHalf = glm::abs(region->SizeDelta()) * 0.5f;
        const glm::vec2 regionLow = region->AnchoredPosition() - regionHalf;
        const glm::vec2 regionHigh = region->AnchoredPosition() + regionHalf;
        // Returns before any state changes, so a refused press leaves the stick free for another
        // finger.
        if (place.x < regionLow.x || place.y < regionLow.y || place.x > regionHigh.x || place.y > regionHigh.y) return;
        if (RectTransform* own = GetGameObject()->GetComponent<RectTransform>()) {
            const glm::vec2 half = glm::abs(own->SizeDelta()) * 0.5f;
            if (keepInsideRegion) place = KeepInside(place, half, regionLow, regionHigh);
            // The canvas limit runs last, so it wins where both limits can't be met.
            if (keepInsideCanvas) place = KeepInside(place, half, -screenHalf, screenHalf);
            own->SetAnchoredPosition(place);
        }
    }
    m_held = true;
    m_pointer = data.pointerId;
    // The centre is the finger's own screen position, not the clamped `place`, so a drag starts
    // from zero deflection even when the stick was pushed inward.
    m_centre = data.position;
    m_fading = false;
    m_alpha = 1.0f;
    Write(glm::vec2(0.0f));
}

void FloatingJoystick::OnDrag(const PointerEventData& data) {
    // Written as !(radius > 0) so that a NaN radius is turned away too, before the division.
    if (!m_held || data.pointerId != m_pointer || !(radius > 0.0f)) return;
    glm::vec2 offset = (data.position - m_centre) / radius;
    const float length = glm::length(offset);
    if (!std::isfinite(length)) return;
    // With radius 100, a drag of (30, 40) gives (0.3, 0.4); one of (300, 400) has length 5 and is
    // scaled to (0.6, 0.8).
    if (length > 1.0f) offset /= length;
    Write(offset);
}

void FloatingJoystick::OnPointerUp(const PointerEventData& data) {
    if (!m_held || data.pointerId != m_pointer) return;
    Release();
}

void FloatingJoystick::Release() {
    m_held = false;
    m_pointer = -1;
    m_fading = fadeOutOnRelease;
    Write(glm::vec2(0.0f));
}

void FloatingJoystick::Update() {
    if (!m_fading) return;
    // A 0.05 s frame takes 0.2 off the alpha; the floor at exactly 0 is what lets the next test
    // end the fade.
    m_alpha = std::max(0.0f, m_alpha - engine::Time::unscaledDeltaTime() / kFadeSeconds);
    if (m_alpha == 0.0f) m_fading = false;
}

// Without this, a stick disabled in mid-drag would leave its axes deflected.
void FloatingJoystick::OnDisable() { Release(); }

void FloatingJoystick::Write(glm::vec2 direction) {
    m_direction = direction;
    VirtualInput::SetAxis(horizontalAxis, direction.x);
    VirtualInput::SetAxis(verticalAxis, direction.y);
}

}  // namespace ui
