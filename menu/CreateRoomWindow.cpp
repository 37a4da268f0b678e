/*
 * Lets the player step through game modes, maps and kill or time limits, and creates a room from
 * the choice. The window holds only indices; the selection itself lives in GameModeSettings, which
 * the Apply methods update along with the texts and buttons. Changes flow downwards: a new mode
 * applies its map, and a new map applies its limit. Creating the room first sends the player's
 * custom data and goes on only when that succeeds.
 */
#include "menu/CreateRoomWindow.h"

#include "backend/RealtimeHelper.h"
#include "core/ScriptLocalization.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "menu/LoadingWindow.h"
#include "menu/WindowController.h"
#include "network/RoomListSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <algorithm>
#include <string>

namespace UIWindowHandler::Torvex2::MainMenu {

namespace {

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (ui::Text* t = text.Get()) t->SetText(std::move(value));
}

void SetInteractable(const engine::Ref<ui::Button>& button, bool interactable) {
    if (ui::Button* b = button.Get()) b->SetInteractable(interactable);
}

GameModeSettings& Modes() { return Settings<GameModeSettings>::Instance(); }

// Index + step, wrapped into [0, count); 0 for an empty list.
int32_t Wrapped(int32_t index, int32_t step, size_t count) {
    // Guards the division below, since a remainder by zero is undefined.
    if (count == 0) return 0;
    const auto n = static_cast<int32_t>(count);
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. With 4 entries, index 0 and step -1 give -1, then 3; index 3 and step
    // 1 give 0.
    return ((index + step) % n + n) % n;
}

void Bind(const engine::Ref<ui::Button>& button, CreateRoomWindow* window, void (CreateRoomWindow::*handler)()) {
    ui::Button* b = button.Get();
    if (!b) return;
    // The listener holds a Ref instead of the raw pointer, so a click after the window is gone
    // does nothing.
    const engine::Ref<CreateRoomWindow> self(window);
    b->AddClickListener([self, handler] {
        if (CreateRoomWindow* w = self.Get()) (w->*handler)();
    });
}

}  // namespace

void CreateRoomWindow::OnEnable() {
    Bind(_nextMapButton, this, &CreateRoomWindow::_NextMap);
    Bind(_previousMapButton, this, &CreateRoomWindow::_PreviosMap);
    Bind(_nextGameModeButton, this, &CreateRoomWindow::_NextGameMode);
    Bind(_previousGameModeButton, this, &CreateRoomWindow::_PreviousGameMode);
    Bind(_nextLimitButton, this, &CreateRoomWindow::_NextLimit);
    Bind(_previosLimitButton, this, &CreateRoomWindow::_PreviousLimit);
    Modes().ChangeSelectedGameMode(GameModeTypes::TDM);
    ApplyGameMode();
    ApplyMap();
}

std::shared_ptr<GameModeBase> CreateRoomWindow::OfferedMode() const {
    const auto offered = Modes().AvaibleGameModeDetails();
    if (offered.empty()) return nullptr;
    // A step of 0 only brings the index into range: the list is fetched anew on each call and may
    // be shorter than before, so index 5 with 3 modes becomes 2.
    return offered[static_cast<size_t>(Wrapped(_gameModeIndex, 0, offered.size()))];
}

std::shared_ptr<MapSettings> CreateRoomWindow::IndexedMap() const {
    const auto& mode = Modes().SelectedGameMode;
    if (!mode || mode->Maps.empty()) return nullptr;
    return mode->Maps[static_cast<size_t>(Wrapped(_mapIndex, 0, mode->Maps.size()))];
}

void CreateRoomWindow::OfferNone() {
    engine::LogError("Create room window: no offered game mode can be played (every one is coming soon)");
    SetText(_gameModeNameText, std::string());
    SetInteractable(_createButton, false);
}

// Applies the mode at the current index, skipping those that are coming soon. Skipping works by
// recursion: the step methods move the index and call this method again, so the inner call does
// all the work and the outer one just returns.
void CreateRoomWindow::ApplyGameMode() {
    GameModeSettings& modes = Modes();
    // Read before the selection changes below, because IndexedMap looks into the selected mode and
    // would otherwise answer for the new one.
    const std::shared_ptr<MapSettings> current = IndexedMap();
    const std::string remembered = current ? current->Scene : std::string();

    const auto offered = modes.AvaibleGameModeDetails();
    // Stepping over coming-soon modes ends only at a mode that is not one.
    if (std::none_of(offered.begin(), offered.end(), [](const auto& m) { return m && !m->UnlockDetail.ComingSoon; })) {
        OfferNone();
        return;
    }
    const std::shared_ptr<GameModeBase> mode = OfferedMode();
    if (!mode || mode->UnlockDetail.ComingSoon) {
        // Keeps going the way the player last stepped. With the middle one of three modes coming
        // soon, a step forward from index 0 passes 1 and ends at 2, and a step back from 2 ends at
        // 0.
        if (_lastGameModeNextGameMode) _NextGameMode();
        else _PreviousGameMode();
        return;
    }
    const bool locked = modes.GetGameModeLockLevel(mode->Type()) == GameModeLockLevels::Locked;
    if (engine::GameObject* lock = _creationLockForLevel.Get()) lock->SetActive(locked);
    // The lock lies over the create button: a locked mode is not created.
    SetInteractable(_createButton, !locked);
    modes.ChangeSelectedGameMode(mode->Type());
    const bool hasScene =
        std::any_of(mode->Maps.begin(), mode->Maps.end(), [&](const auto& map) { return map && map->Scene == remembered; });
    if (!hasScene) _NextMap();
    SetText(_gameModeNameText, platform::services::Localization::Translate(mode->LocalizedName));
    if (modes.SelectedMapSettings) modes.SelectedMapSettings->ResetSelectedLimit();
    ApplyLimit();
    ApplyMap();
}

// Makes the indexed map the selected one and shows it. Without a map it returns early, leaving the
// earlier selection and texts in place.
void CreateRoomWindow::ApplyMap() {
    GameModeSettings& modes = Modes();
    const std::shared_ptr<MapSettings> map = IndexedMap();
    if (!map) {
        engine::LogError("Create room window: the selected game mode has no map");
        return;
    }
    modes.SelectedMapSettings = map;
    if (ui::Image* preview = _mapPreviewImage.Get()) preview->SetSpriteName(map->Previews.empty() ? std::string() : map->Previews.front());
    SetText(_mapNameText, map->Name);
    SetText(_mapDescriptionText, platform::services::Localization::Translate(map->Description));
    // Must come before ApplyLimit, which reads the selected limit for the text and the buttons.
    map->ResetSelectedLimit();
    ApplyLimit();
}

void CreateRoomWindow::ApplyLimit() {
    const std::shared_ptr<MapSettings>& map = Modes().SelectedMapSettings;
    if (!map) return;
    const int32_t limit = map->SelectedLimit();
    // Each button is active only while there is room on its side. With bounds of 10 and 30, a
    // limit of 10 turns off the previous button and a limit of 30 the next one.
    SetInteractable(_previosLimitButton, map->MinLimit < limit);
    SetInteractable(_nextLimitButton, limit < map->MaxLimit);
    SetText(_limitText, std::to_string(limit));
}

void CreateRoomWindow::MoveMapIndex(int32_t step) {
    const auto& mode = Modes().SelectedGameMode;
    // With no selected mode the count is 0, so the index becomes 0 and ApplyMap logs the missing
    // map.
    _mapIndex = Wrapped(_mapIndex, step, mode ? mode->Maps.size() : 0);
    ApplyMap();
}

void CreateRoomWindow::MoveGameModeIndex(int32_t step) {
    // Stored before ApplyGameMode, which reads it to choose the direction for skipping.
    _lastGameModeNextGameMode = step > 0;
    // An index into the old mode's maps means nothing in the new mode, so it starts from the first
    // map.
    _mapIndex = 0;
    _gameModeIndex = Wrapped(_gameModeIndex, step, Modes().AvaibleGameModeDetails().size());
    ApplyGameMode();
}

void CreateRoomWindow::_NextMap() { MoveMapIndex(1); }
void CreateRoomWindow::_PreviosMap() { MoveMapIndex(-1); }
void CreateRoomWindow::_NextGameMode() { MoveGameModeIndex(1); }
void CreateRoomWindow::_PreviousGameMode() { MoveGameModeIndex(-1); }

void CreateRoomWindow::_NextLimit() {
    // ApplyLimit follows each change, so the button is turned off as soon as its bound is reached.
    if (const auto& map = Modes().SelectedMapSettings) map->SetSelectedLimit(map->SelectedLimit() + 1);
    ApplyLimit();
}

void CreateRoomWindow::_PreviousLimit() {
    if (const auto& map = Modes().SelectedMapSettings) map->SetSelectedLimit(map->SelectedLimit() - 1);
    ApplyLimit();
}

void CreateRoomWindow::_CreateGame() {
    const ui::InputField* field = _roomNameInputField.Get();
    // Saved before the request starts, as the room is created later from the settings and not from
    // the input field.
    Modes().SelectedRoomName = field ? field->GetText() : std::string();
    const engine::Ref<CreateRoomWindow> self(this);
    PlayerService::Realtime::RealtimeHelper::UpdatePlayerCustomData(
        [self] {
            // The window may have closed while the request was running; then no room is created.
            if (self) self->OnPlayerCustomDataUpdate();
        },
        [] {
            WindowController* controller = WindowController::Instance();
            // This callback uses no window member, so the error still shows if this window has
            // closed. The existence test matters because the result of GetWindow is used without a
            // null check.
            if (controller->IsWindowExist<LoadingWindow>()) {
                controller->GetWindow<LoadingWindow>(false)->UpdateLoadingWindowData(
                    ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured(), 100.0f, false);
                controller->CloseWindow<LoadingWindow>(kErrorCloseDelay);
            }
            engine::LogError("Update player custom data error.");
        });
}

void CreateRoomWindow::OnPlayerCustomDataUpdate() { Modes().CreateGameWithSelectedProperties(); }

void CreateRoomWindow::_SearchRoom() { RoomListSettings::SearchRoomFrom(*this); }

void CreateRoomWindow::OnErrorJoiningRoomFromSearch(int32_t errorCode) {
    RoomListSettings::OnSearchError(_searchRoomResult.Get(), errorCode);
}

}  // namespace UIWindowHandler::Torvex2::MainMenu
