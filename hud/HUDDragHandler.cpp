/*
 * Lets a pointer drag a HUD element about. The three drag callbacks build on each other: the start
 * anchors the element to its parent's centre, each move writes the pointer's offset from that
 * centre as the position, and the end reads the sign of that offset to choose a corner. BoxOf
 * supplies the parent's place on the screen by walking up the hierarchy.
 */
#include "hud/HUDDragHandler.h"

#include <cmath>

#include "core/ComponentExtensions.h"
#include "hud/HUDComponent.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

namespace {

// The corner with the smallest coordinates and the extent; y grows upwards.
struct ScreenBox {
    glm::vec2 min;
    glm::vec2 size;
};

const ui::RectTransform* ParentRect(const ui::RectTransform& rect) {
    const engine::Transform* parent = rect.GetTransform()->Parent();
    return parent ? parent->GetComponent<ui::RectTransform>() : nullptr;
}

// Where a rectangle lies on the screen, laid out the way the anchor presets measure it: inside
// its parent's rectangle, the top one inside the screen.
ScreenBox BoxOf(const ui::RectTransform* rect) {
    // No rectangle means the top was reached, either at the root or below a parent without a
    // RectTransform, and the whole screen stands in for it.
    if (!rect) {
        const engine::Device& device = *engine::Device::Current();
        return {glm::vec2(0.0f), glm::vec2(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight))};
    }
    const ScreenBox parent = BoxOf(ParentRect(*rect));
    // Along one axis, take a parent from 0 to 1000, both anchors and the pivot at 0.5, a size
    // delta of 100 and a position of 200. The size is 1000 * 0 + 100 = 100, the reference point
    // 500, and the near edge 500 + 200 - 50 = 650.
    const glm::vec2 size = parent.size * (rect->AnchorMax() - rect->AnchorMin()) + rect->SizeDelta();
    const glm::vec2 reference =
        parent.min + parent.size * (rect->AnchorMin() + (rect->AnchorMax() - rect->AnchorMin()) * rect->Pivot());
    return {reference + rect->AnchoredPosition() - size * rect->Pivot(), size};
}

AnchorPresets CornerOf(const glm::vec2& fromCentre) {
    if (fromCentre.x > 0.0f && fromCentre.y > 0.0f) return AnchorPresets::TopRight;
    if (fromCentre.x > 0.0f && fromCentre.y < 0.0f) return AnchorPresets::BottomRight;
    if (fromCentre.x < 0.0f && fromCentre.y > 0.0f) return AnchorPresets::TopLeft;
    if (fromCentre.x < 0.0f && fromCentre.y < 0.0f) return AnchorPresets::BottomLeft;
    return AnchorPresets::MiddleCenter;
}

bool IsFinite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void HUDDragHandler::Start() { _hudComponent = GetGameObject()->GetComponent<::HUDComponent>(); }

void HUDDragHandler::OnBeginDrag(const ui::PointerEventData& /*data*/) {
    // Stays set after the drag ends, until SetIsDisturbed(false) is called.
    _isDisturbed = true;
    if (auto* rect = GetGameObject()->GetComponent<ui::RectTransform>()) ComponentExtensions::SetAnchor(*rect, AnchorPresets::MiddleCenter);
}

void HUDDragHandler::OnDrag(const ui::PointerEventData& data) {
    auto* rect = GetGameObject()->GetComponent<ui::RectTransform>();
    if (!rect || !IsFinite(data.position)) return;
    // Anchored to the centre, the position counts from the parent's centre.
    const ScreenBox parent = BoxOf(ParentRect(*rect));
    const glm::vec2 centre = parent.min + parent.size * 0.5f;
    const glm::vec2 place = data.position - centre;
    // Checked again because the parent's box can make the difference non-finite even for a finite
    // pointer.
    if (IsFinite(place)) rect->SetAnchoredPosition(place);
}

void HUDDragHandler::OnEndDrag(const ui::PointerEventData& /*data*/) {
    auto* rect = GetGameObject()->GetComponent<ui::RectTransform>();
    if (!rect) return;
    // The position still counts from the centre here, so its signs name the quarter: (120, -40)
    // gives BottomRight. Anchoring to the corner any earlier would change what the position means.
    ComponentExtensions::SetAnchor(*rect, CornerOf(rect->AnchoredPosition()));
}
