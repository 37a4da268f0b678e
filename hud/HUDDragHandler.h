#pragma once
// Moves a HUD element in the layout editor: the element follows the finger from the screen's
// centre, and on release is anchored to the corner of the quarter it was dropped in, staying
// where it was dropped. A drop exactly on a centre line keeps it anchored to the centre.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class HUDComponent;

class HUDDragHandler : public engine::Script {
public:
    bool _isDisturbed = false;  // dragged since the flag was last cleared
    engine::Ref<::HUDComponent> _hudComponent;

    bool IsDisturbed() const { return _isDisturbed; }
    void SetIsDisturbed(bool value) { _isDisturbed = value; }

    void OnBeginDrag(const ui::PointerEventData& data) override;
    void OnDrag(const ui::PointerEventData& data) override;
    void OnEndDrag(const ui::PointerEventData& data) override;

protected:
    void Start() override;
};
