/*
 * Turns the service's room list into selectable rows and carries a chosen or typed room name
 * through to a join. A refresh clears the rows and asks the connection handler; the answer reaches
 * OnRoomList, which filters and sorts through ListedRooms, builds the rows, selects the first and
 * informs the window. Both ways of joining publish the player's data first and join only once that
 * succeeds. Since answers arrive later, the callbacks look up the current settings instance or
 * hold references that can go null, not raw pointers.
 */
#include "network/RoomListSettings.h"

#include "backend/RealtimeHelper.h"
#include "core/ScriptLocalization.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "menu/InfoBoxPopup.h"
#include "menu/LoadingWindow.h"
#include "menu/RoomListItem.h"
#include "menu/RoomListWindow.h"
#include "menu/WindowController.h"
#include "network/DroppedCallLog.h"
#include "network/NetworkConnectionHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <optional>

namespace {

using UIWindowHandler::WindowController;
using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;
using UIWindowHandler::Torvex2::MainMenu::RoomListWindow;

constexpr size_t kLoggedNameLength = 64;

// Cuts the name to 64 characters before cleaning it, so a long room name cannot flood the log.
void LeaveOut(const realtime::RoomInfo& room, const char* reason) {
    std::string name = room.Name.substr(0, kLoggedNameLength);
    DroppedCallLog::Log("Room list: room \"" + UIWindowHandler::Torvex2::MainMenu::Extra::RoomListItem::PlainText(name) +
                        "\" left out: " + reason);
}

// Gives null both for a missing key and for a value of another type, so one test covers both. The
// pointer leads into the room's own map and must not outlive the room.
template <class V>
const V* Property(const realtime::RoomInfo& room, const char* key) {
    const auto it = room.CustomProperties.find(key);
    return it == room.CustomProperties.end() ? nullptr : std::get_if<V>(&it->second);
}

// A mode the catalogue has: only those can be played, and only those have a lock level.
bool InCatalogue(GameModeTypes mode) {
    for (const auto& asset : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        if (asset && asset->Type() == mode) return true;
    }
    return false;
}

// The row of a room that may be listed; none for a room that may not.
std::optional<RoomListSettings::RoomDetails> Listable(const realtime::RoomInfo& room) {
    const auto* isPrivate = Property<int32_t>(room, "C2");
    const auto* mode = Property<uint8_t>(room, "C0");
    const auto* map = Property<std::string>(room, "C1");
    if (!isPrivate || !mode || !map) {
        LeaveOut(room, "it lacks the byte \"C0\", the text \"C1\" or the int \"C2\"");
        return std::nullopt;
    }
    // Checked before the mode, so private, hidden and closed rooms drop out without a log entry.
    // Any "C2" value other than 1 counts as public.
    if (*isPrivate == 1 || !room.IsVisible || !room.IsOpen) return std::nullopt;
    const auto type = static_cast<GameModeTypes>(*mode);
    // The cast accepts any byte, so the mode must be found in the catalogue before its lock level
    // is asked for.
    if (!InCatalogue(type)) {
        LeaveOut(room, "its mode is not one this game plays");
        return std::nullopt;
    }
    if (Settings<GameModeSettings>::Instance().GetGameModeLockLevel(type) == GameModeLockLevels::Locked) return std::nullopt;
    return RoomListSettings::RoomDetails{room.Name, type, *map, room.MaxPlayers, room.PlayerCount};
}

void CloseLoadingWindow(float delay) { WindowController::Instance()->CloseWindow<LoadingWindow>(delay); }

}  // namespace

// Sorts pointers, so the room records are neither copied nor reordered for the caller. Rooms
// filled 10/10, 4/8, 9/10 and 4/10 come out as 9/10, 4/10, 4/8, 10/10. Filtering after the sort
// keeps that order.
std::vector<RoomListSettings::RoomDetails> RoomListSettings::ListedRooms(const std::vector<realtime::RoomInfo>& rooms) {
    std::vector<const realtime::RoomInfo*> ordered;
    ordered.reserve(rooms.size());
    for (const realtime::RoomInfo& room : rooms) ordered.push_back(&room);
    std::stable_sort(ordered.begin(), ordered.end(), [](const realtime::RoomInfo* a, const realtime::RoomInfo* b) {
        const bool aFree = a->PlayerCount != a->MaxPlayers;
        const bool bFree = b->PlayerCount != b->MaxPlayers;
        if (aFree != bFree) return aFree;
        if (a->PlayerCount != b->PlayerCount) return a->PlayerCount > b->PlayerCount;
        return a->MaxPlayers > b->MaxPlayers;
    });
    std::vector<RoomDetails> listed;
    for (const realtime::RoomInfo* room : ordered) {
        if (auto details = Listable(*room)) listed.push_back(std::move(*details));
    }
    return listed;
}

RoomListSettings::RoomListItem* RoomListSettings::SelectedRoomListItem() const { return m_selectedRoomListItem.Get(); }

void RoomListSettings::ClearInstantiatedRoomListItems() {
    for (const engine::Ref<RoomListItem>& row : _instantiatedRoomListItems) {
        // A row may already have been destroyed along with its window, so each reference is
        // checked first.
        if (RoomListItem* item = row.Get()) engine::Destroy(item->GetGameObject());
    }
    _instantiatedRoomListItems.clear();
    m_selectedRoomListItem = {};
}

void RoomListSettings::RefreshRoomListForRoomListWindow(engine::Transform* parent) {
    ClearInstantiatedRoomListItems();
    // Held as a reference because the parent may be destroyed before the answer arrives.
    const engine::Ref<engine::Transform> where(parent);
    // The settings instance can be replaced meanwhile: the answer goes to the current one.
    NetworkConnectionHandler::Instance()->RefreshRoom(
        [where](const std::vector<realtime::RoomInfo>& rooms, int32_t /*playersOnline*/) {
            Settings<RoomListSettings>::Instance().OnRoomList(rooms, where);
        },
        true);
}

void RoomListSettings::OnRoomList(const std::vector<realtime::RoomInfo>& rooms, const engine::Ref<engine::Transform>& parent) {
    WindowController* controller = WindowController::Instance();
    // Comes before the window check, so the loading window closes even if the player has left the
    // room list.
    controller->CloseWindow<LoadingWindow>(kListLoadingCloseDelay);
    if (!controller->IsWindowExist<RoomListWindow>()) return;
    // A second answer replaces what the first made.
    ClearInstantiatedRoomListItems();
    for (RoomDetails& details : ListedRooms(rooms)) {
        engine::GameObject* made =
            engine::World::Get().Instantiate(_roomListItemTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent.Get());
        RoomListItem* item = made ? made->GetComponent<RoomListItem>() : nullptr;
        // A template without a row component would fail for every room alike, so the loop logs
        // once, removes the stray object and stops.
        if (!item) {
            engine::LogError("Room list: the row template \"" + _roomListItemTemplate + "\" has no row");
            if (made) engine::Destroy(made);
            break;
        }
        _instantiatedRoomListItems.emplace_back(item);
        item->Init(std::move(details));
    }
    // Selects the top room, so a join has a target without a click.
    if (!_instantiatedRoomListItems.empty()) ClickRoomListItem(_instantiatedRoomListItems.front().Get());
    // Also called with a count of 0, so the window learns that the refresh is over when nothing
    // was listed.
    if (auto* window = controller->GetWindow<RoomListWindow>(true)) window->OnRefreshRoomFinish(AvaibleRoomCount());
}

// The old row is unmarked before the new one is marked, so clicking the selected row again leaves
// it selected. Null only clears the selection and keeps SelectedRoomDetails.
void RoomListSettings::ClickRoomListItem(RoomListItem* item) {
    if (RoomListItem* previous = m_selectedRoomListItem.Get()) previous->ChangeIsSelected(false);
    m_selectedRoomListItem = item;
    if (!item) return;
    // A copy, so joining does not depend on the row still existing.
    SelectedRoomDetails = item->Details;
    item->ChangeIsSelected(true);
}

void RoomListSettings::JoinSelectedRoom() {
    PlayerService::Realtime::RealtimeHelper::UpdatePlayerCustomData(
        [] {
            RoomListSettings& settings = Settings<RoomListSettings>::Instance();
            // The name is read once the publication has succeeded, so a row clicked in the
            // meantime is the one joined.
            NetworkConnectionHandler::Instance()->JoinRoom(
                settings.SelectedRoomDetails.Name, [] { Settings<RoomListSettings>::Instance().OnResultJoinSelectedRoom(); },
                [](int32_t code) { Settings<RoomListSettings>::Instance().OnErrorJoinSelectedRoom(code); });
        },
        [] {
            WindowController* controller = WindowController::Instance();
            // The player may have closed the loading window by now; the error is logged either
            // way.
            if (controller->IsWindowExist<LoadingWindow>()) {
                controller->GetWindow<LoadingWindow>(false)->UpdateLoadingWindowData(
                    ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured(), 100.0f, false);
                controller->CloseWindow<LoadingWindow>(kJoinErrorCloseDelay);
            }
            engine::LogError("Update player custom data error.");
        });
}

void RoomListSettings::OnErrorJoinSelectedRoom(int32_t errorCode) {
    HandleRealtimeErrorCode(errorCode);
    CloseLoadingWindow(0.0f);
}

// A missing and a closed room share one message. Other codes return before the box is touched, so
// callers can pass any code.
void RoomListSettings::HandleRealtimeErrorCode(int32_t errorCode) {
    std::string text;
    switch (errorCode) {
        case realtime::RoomErrorCode::NoSuchRoom:
        case realtime::RoomErrorCode::RoomClosed:
            text = ScriptLocalization::MainMenu_Information_RoomConnection::GameClosed();
            break;
        case realtime::RoomErrorCode::RoomFull:
            text = ScriptLocalization::MainMenu_Information_RoomConnection::RoomFull();
            break;
        default:
            return;
    }
    if (InfoBoxPopup* box = InfoBoxPopup::Instance()) {
        box->Show(ScriptLocalization::MainMenu_Information_RoomEnter::EnteringRoom(), text);
    }
}

// Takes references because the window with the field and the text may close while the player's
// data is being published.
void RoomListSettings::SearchRoom(const engine::Ref<ui::InputField>& field, const engine::Ref<ui::Text>& result,
                                  std::function<void()> onResult, std::function<void(int32_t)> onError) {
    if (ui::Text* text = result.Get()) text->SetText(std::string());
    PlayerService::Realtime::RealtimeHelper::UpdatePlayerCustomData(
        [field, onResult = std::move(onResult), onError = std::move(onError)] {
            const ui::InputField* input = field.Get();
            // Reads the field after the publication, so the join uses the text it holds at that
            // moment.
            NetworkConnectionHandler::Instance()->JoinRoom(input ? input->GetText() : std::string(), onResult, onError);
        },
        [] {
            if (InfoBoxPopup* box = InfoBoxPopup::Instance()) {
                box->Show(ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::Error(),
                          ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured());
            }
        });
}

void RoomListSettings::OnSearchError(ui::Text* result, int32_t errorCode) {
    // Only an unknown name is answered in the result text; a closed or full room still opens the
    // message box.
    if (errorCode == realtime::RoomErrorCode::NoSuchRoom) {
        if (result) result->SetText(ScriptLocalization::MainMenu_Information_RoomConnection::RoomNotFound());
    } else {
        HandleRealtimeErrorCode(errorCode);
    }
    CloseLoadingWindow(0.0f);
}
