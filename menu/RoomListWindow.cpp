/*
 * Runs the room list window, leaving the list, the joining and the search to RoomListSettings. A
 * refresh empties the search message, disables the join button and hands over the parent for the
 * rows; OnRefreshRoomFinish then updates the button, the notice and the figures. The window's
 * first refresh comes from a routine begun in Start.
 */
#include "menu/RoomListWindow.h"

#include "backend/RealtimeHelper.h"
#include "menu/LoadingWindow.h"
#include "menu/WindowController.h"
#include "network/NetworkConnectionHandler.h"
#include "network/RoomListSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "services/SoundManager.h"

#include <string>

namespace UIWindowHandler::Torvex2::MainMenu {

namespace {

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (ui::Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void RoomListWindow::Start() { StartRoutine(StartRoutineOfWindow()); }

engine::Routine RoomListWindow::StartRoutineOfWindow() {
    SetText(_searchRoomResult, std::string());
    // The first refresh waits for the end of the frame instead of running inside Start.
    co_await engine::WaitForEndOfFrame();
    RefreshRooms();
}

// The rows are tracked by the shared settings, not by this window, so the settings are told to
// clear them when it goes.
void RoomListWindow::OnDestroy() { Settings<RoomListSettings>::Instance().ClearInstantiatedRoomListItems(); }

void RoomListWindow::RefreshRooms() {
    SetText(_searchRoomResult, std::string());
    // Join stays disabled until OnRefreshRoomFinish reports at least one room.
    if (ui::Button* join = _joinRoomButton.Get()) join->SetInteractable(false);
    Settings<RoomListSettings>::Instance().RefreshRoomListForRoomListWindow(_roomListItemParent.Get());
}

void RoomListWindow::_RefreshRoomsButtonClick() {
    SoundManager::Instance()->PlayClickSound();
    RefreshRooms();
}

void RoomListWindow::OnRefreshRoomFinish(int32_t roomCount) {
    if (ui::Button* join = _joinRoomButton.Get()) join->SetInteractable(roomCount > 0);
    if (engine::GameObject* notice = _noRoomInfo.Get()) notice->SetActive(roomCount == 0);
    const NetworkConnectionHandler* handler = NetworkConnectionHandler::Instance();
    SetText(_playerCountText, std::to_string(handler->CountOfPlayers()));
    SetText(_roomCountText, std::to_string(roomCount));
    SetText(_regionText, handler->CloudRegion());
    SetText(_pingText, std::to_string(NetworkConnectionHandler::Ping()));
}

void RoomListWindow::_JoinSelectedRoom() {
    SoundManager::Instance()->PlayClickSound();
    // The join isn't requested directly: it runs only when UpdatePlayerCustomData calls the first
    // callback. The second closes the loading window, with kJoinErrorCloseDelay as the delay.
    PlayerService::Realtime::RealtimeHelper::UpdatePlayerCustomData(
        [] { Settings<RoomListSettings>::Instance().JoinSelectedRoom(); },
        [] { WindowController::Instance()->CloseWindow<LoadingWindow>(RoomListSettings::kJoinErrorCloseDelay); });
}

void RoomListWindow::_SearchRoom() { RoomListSettings::SearchRoomFrom(*this); }

void RoomListWindow::OnErrorJoiningRoomFromSearch(int32_t errorCode) {
    // This is the label that RefreshRooms empties, so a search message doesn't outlive the next
    // refresh.
    RoomListSettings::OnSearchError(_searchRoomResult.Get(), errorCode);
}

}  // namespace UIWindowHandler::Torvex2::MainMenu
