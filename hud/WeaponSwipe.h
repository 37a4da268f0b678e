#pragma once
// The swipe area of the match screen: a horizontal swipe across it switches to the neighbouring
// carried weapon, a tap reloads.
#include <glm/vec2.hpp>

#include "platform/engine/Script.h"

class WeaponSwipe : public engine::Script {
public:
    // A swipe to the right takes the previous weapon of the list, to the left the next one.
    void NextWeapon();
    void PreviousWeapon();

    void OnBeginDrag(const ui::PointerEventData& data) override;
    void OnDrag(const ui::PointerEventData& data) override;
    // The release comes before the end of the drag: a release after a drag does not reload.
    void OnPointerUp(const ui::PointerEventData& data) override;
    void OnEndDrag(const ui::PointerEventData& data) override;

    bool isSwipeActive = true;
    bool _dragging = false;
    glm::vec2 _startPosition{0.0f};
    // The least horizontal travel, as a part of the screen width.
    float _differenceValue = 0.05f;
};
