/*
 * Turns pointer events on the swipe area into weapon switches and reloads. OnBeginDrag clears the
 * drag flag, the first OnDrag sets it and stores the start point, and OnEndDrag measures the
 * travel from there and clears the flag again. OnPointerUp reads the same flag, so it has to run
 * before OnEndDrag resets it.
 */
#include "hud/WeaponSwipe.h"

#include <cmath>

#include "combat/LocalInventoryManager.h"
#include "combat/WeaponSwitch.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/PointerEventData.h"

void WeaponSwipe::NextWeapon() { LocalInventoryManager::Instance()->SwitchWeaponTo(WeaponSwitch::Previous); }

void WeaponSwipe::PreviousWeapon() { LocalInventoryManager::Instance()->SwitchWeaponTo(WeaponSwitch::Next); }

void WeaponSwipe::OnBeginDrag(const ui::PointerEventData&) { _dragging = false; }

void WeaponSwipe::OnDrag(const ui::PointerEventData& data) {
    if (_dragging) return;
    _dragging = true;
    _startPosition = data.position;
}

void WeaponSwipe::OnPointerUp(const ui::PointerEventData&) {
    if (_dragging) return;
    if (RoomUI* screen = RoomController::Instance()->ru.Get()) screen->Press_ReloadButton();
}

void WeaponSwipe::OnEndDrag(const ui::PointerEventData& data) {
    const int32_t width = GetGameObject()->GetWorld().GetDevice().screenWidth;
    // On a screen 1000 wide, 60 to the right gives 0.06 and passes the default threshold of 0.05,
    // while 40 gives 0.04 and switches nothing. A width of 0 counts as no travel.
    const float travel = width > 0 ? (data.position.x - _startPosition.x) / static_cast<float>(width) : 0.0f;
    if (isSwipeActive && std::abs(travel) > _differenceValue) {
        if (travel > 0.0f) {
            NextWeapon();
        } else {
            PreviousWeapon();
        }
    }
    _dragging = false;
}
