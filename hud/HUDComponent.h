#pragma once
// A movable element of a HUD: its fixed id (unique within one HUD, set in the scene) and the
// record of where it stands. In the layout editor it also carries a drag handler.
#include <cstdint>

#include "hud/HUDComponentData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace ui {
class RectTransform;
}

class HUDDragHandler;

class HUDComponent : public engine::Script {
public:
    int32_t _uniqueId = 0;
    engine::Ref<::HUDDragHandler> _hudDragHandler;

    int32_t UniqueId() const { return _uniqueId; }
    // The element's own rectangle.
    ui::RectTransform* RectTransform() const;
    // Where the element stands now: id, anchored position (z 0) and both anchors.
    ::HUDComponentData HUDComponentData() const;
    // The element's drag handler, added when missing.
    ::HUDDragHandler* HUDDragHandler();
    // Adds the drag handler when missing and enables it.
    void InitDragHandler();
};
