/*
 * Reads a HUD element's current rectangle into a layout record, and finds or adds its drag handler
 * on first request, keeping it in _hudDragHandler.
 */
#include "hud/HUDComponent.h"

#include "hud/HUDDragHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

ui::RectTransform* HUDComponent::RectTransform() const { return GetGameObject()->GetComponent<ui::RectTransform>(); }

::HUDComponentData HUDComponent::HUDComponentData() const {
    ::HUDComponentData data;
    data.UniqueId = _uniqueId;
    // The object must have a RectTransform; the result is dereferenced unchecked.
    const ui::RectTransform& rect = *RectTransform();
    data.AnchoredPosition = glm::vec3(rect.AnchoredPosition(), 0.0f);
    data.AnchoredMin = rect.AnchorMin();
    data.AnchoredMax = rect.AnchorMax();
    return data;
}

::HUDDragHandler* HUDComponent::HUDDragHandler() {
    if (!_hudDragHandler) {
        ::HUDDragHandler* own = GetGameObject()->GetComponent<::HUDDragHandler>();
        // A handler already on the object is preferred, so it does not end up with two.
        _hudDragHandler = own ? own : GetGameObject()->AddComponent<::HUDDragHandler>();
    }
    return _hudDragHandler.Get();
}

void HUDComponent::InitDragHandler() { HUDDragHandler()->SetEnabled(true); }
