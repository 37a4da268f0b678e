#pragma once
// The room list: the open public rooms of the connected region, one row each, the one picked
// joined by its button; a room can also be joined by its name. Also shows the players online,
// the number of rooms, the region and the round trip.
#include "menu/WindowBase.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

#include <cstdint>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace ui {
class Button;
class InputField;
}  // namespace ui

namespace UIWindowHandler::Torvex2::MainMenu {

class RoomListWindow : public WindowBase {
public:
    engine::Ref<ui::Button> _joinRoomButton;
    engine::Ref<engine::GameObject> _noRoomInfo;
    engine::Ref<engine::Transform> _roomListItemParent;
    engine::Ref<ui::Text> _playerCountText;
    engine::Ref<ui::Text> _roomCountText;
    engine::Ref<ui::Text> _regionText;
    engine::Ref<ui::Text> _pingText;
    engine::Ref<ui::InputField> _searchRoomName;
    engine::Ref<ui::Text> _searchRoomResult;

    void RefreshRooms();
    // The list has arrived with this many rows.
    void OnRefreshRoomFinish(int32_t roomCount);
    void _RefreshRoomsButtonClick();
    void _JoinSelectedRoom();
    void _SearchRoom();
    void OnResultJoiningRoomFromSearch() {}
    void OnErrorJoiningRoomFromSearch(int32_t errorCode);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartRoutineOfWindow();
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
