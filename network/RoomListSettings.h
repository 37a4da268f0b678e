#pragma once
// The room list's model: reads the service's room list into rows (what may be listed, in display
// order), keeps the rows and the selection, joins the selected room and turns the service's join
// errors into messages.
//
// Listed are the open, visible, public rooms of a mode this player has unlocked. Every room this
// game makes carries "C0" (mode, byte), "C1" (map scene, string) and "C2" (private, int); a room
// without them, or with another type or an unknown mode, is left out and logged once per room and
// reason.
#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "platform/engine/Object.h"
#include "platform/realtime/RoomTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}
namespace ui {
class InputField;
class Text;
}  // namespace ui
namespace UIWindowHandler::Torvex2::MainMenu::Extra {
class RoomListItem;
}

class RoomListSettings : public Settings<RoomListSettings> {
public:
    static constexpr const char* kTypeName = "RoomListSettings";
    // Seconds before the loading window closes once a list arrived, and after a failed publication.
    static constexpr float kListLoadingCloseDelay = 1.5f;
    static constexpr float kJoinErrorCloseDelay = 0.15f;

    struct RoomDetails {
        std::string Name;
        GameModeTypes GameMode = GameModeTypes::TDM;
        std::string Map;
        int32_t MaxPlayerCount = 0;
        int32_t CurrentPlayerCount = 0;
        bool operator==(const RoomDetails&) const = default;
    };
    using RoomListItem = UIWindowHandler::Torvex2::MainMenu::Extra::RoomListItem;

    // The row prefab.
    std::string _roomListItemTemplate;
    RoomDetails SelectedRoomDetails;

    int32_t AvaibleRoomCount() const { return static_cast<int32_t>(_instantiatedRoomListItems.size()); }
    RoomListItem* SelectedRoomListItem() const;
    // The rows shown, in display order (a destroyed row reads as null).
    const std::vector<engine::Ref<RoomListItem>>& InstantiatedRoomListItems() const { return _instantiatedRoomListItems; }

    // Destroys the rows, asks the connection handler for the list and makes a row per listed room
    // under parent; the room list window then hears how many.
    void RefreshRoomListForRoomListWindow(engine::Transform* parent);
    void ClearInstantiatedRoomListItems();
    void ClickRoomListItem(RoomListItem* item);
    void JoinSelectedRoom();
    void OnResultJoinSelectedRoom() {}
    void OnErrorJoinSelectedRoom(int32_t errorCode);
    // The message box for a room that is gone, closed or full; nothing for any other code.
    static void HandleRealtimeErrorCode(int32_t errorCode);

    // Joining by the name typed into a search field, the same in both room windows: the result
    // text is cleared and the player's data published first; a failed publication shows the
    // message box. The join's completions are the window's own.
    static void SearchRoom(const engine::Ref<ui::InputField>& field, const engine::Ref<ui::Text>& result,
                           std::function<void()> onResult, std::function<void(int32_t)> onError);
    // SearchRoom from a window with a name field and a result text (_searchRoomName,
    // _searchRoomResult); its own completions answer while it still exists.
    template <class Window>
    static void SearchRoomFrom(Window& window) {
        const engine::Ref<Window> self(&window);
        SearchRoom(
            window._searchRoomName, window._searchRoomResult,
            [self] {
                if (self) self->OnResultJoiningRoomFromSearch();
            },
            [self](int32_t code) {
                if (self) self->OnErrorJoiningRoomFromSearch(code);
            });
    }
    // A failed join from the search: a name no room has is written into the result text, any other
    // code goes to HandleRealtimeErrorCode; the loading window closes at once.
    static void OnSearchError(ui::Text* result, int32_t errorCode);

    // The rooms to list, in display order: not full first, then more players, then a higher
    // maximum; equal rooms keep the service's order.
    static std::vector<RoomDetails> ListedRooms(const std::vector<realtime::RoomInfo>& rooms);

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_roomListItemTemplate", &RoomListSettings::_roomListItemTemplate));
    }

private:
    void OnRoomList(const std::vector<realtime::RoomInfo>& rooms, const engine::Ref<engine::Transform>& parent);

    std::vector<engine::Ref<RoomListItem>> _instantiatedRoomListItems;
    engine::Ref<RoomListItem> m_selectedRoomListItem;
};
