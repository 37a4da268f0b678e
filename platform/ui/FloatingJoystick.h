#pragma once
// A joystick that appears where the finger lands: the press sets its centre, dragging sets the
// direction (offset / radius, at most length 1), lifting the finger returns it to zero. It writes
// its two virtual axes as it changes.
//
// Placement: with a target region, a press inside that region moves the stick (its own rectangle's
// anchored position) to the finger, optionally kept inside the region and inside the canvas; a press
// outside the region is not taken. Without one the stick stays where it was placed. Positions share
// one space: canvas pixels with the origin at the screen's centre (a screen position minus half the
// screen); the region's and the stick's rectangles are centred on their anchored positions.
// The stick can fade out when released and start faded out; Reset applies changed switches.
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace ui {

class RectTransform;

class FloatingJoystick : public engine::Script {
public:
    static constexpr float kFadeSeconds = 0.25f;  // unscaled time from shown to faded out

    float radius = 100.0f;  // pixels for a full deflection
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    // The four placement switches.
    bool keepInsideRegion = false;
    bool keepInsideCanvas = false;
    bool fadeOutOnRelease = false;
    bool startFadedOut = false;

    void SetTargetRegion(RectTransform* region) { m_targetRegion = region; }
    RectTransform* TargetRegion() const { return m_targetRegion.Get(); }
    // Lets go of any finger, returns the axes to zero and the look to its starting alpha.
    void Reset();

    glm::vec2 Direction() const { return m_direction; }
    bool Held() const { return m_held; }
    glm::vec2 Centre() const { return m_centre; }
    // 1 shown, 0 faded out.
    float Alpha() const { return m_alpha; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void Write(glm::vec2 direction);
    void Release();

    glm::vec2 m_centre{0.0f};
    glm::vec2 m_direction{0.0f};
    bool m_held = false;
    int32_t m_pointer = -1;
    float m_alpha = 1.0f;
    bool m_fading = false;
    engine::Ref<RectTransform> m_targetRegion;
};

}  // namespace ui
