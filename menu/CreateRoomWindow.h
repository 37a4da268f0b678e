#pragma once
// The private-room window: the player steps through the offered modes (those coming soon are
// skipped in the direction of the last step), the chosen mode's maps and the map's player limits,
// may name the room, and creates it; a room can also be joined by its name. The choice lives in
// the game-mode catalogue.
//
// Its arrow buttons are bound whenever it is enabled: its template destroys it once closed, so
// each opening binds once.
#include "menu/WindowBase.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>

class GameModeBase;
class MapSettings;
namespace engine {
class GameObject;
}
namespace ui {
class Button;
class InputField;
}  // namespace ui

namespace UIWindowHandler::Torvex2::MainMenu {

class CreateRoomWindow : public WindowBase {
public:
    static constexpr float kErrorCloseDelay = 0.1f;

    engine::Ref<ui::Image> _mapPreviewImage;
    engine::Ref<ui::Text> _mapNameText;
    engine::Ref<ui::Text> _mapDescriptionText;
    engine::Ref<ui::Text> _gameModeNameText;
    engine::Ref<ui::Text> _limitText;
    engine::Ref<ui::Button> _nextMapButton;
    engine::Ref<ui::Button> _previousMapButton;
    engine::Ref<ui::Button> _nextGameModeButton;
    engine::Ref<ui::Button> _previousGameModeButton;
    engine::Ref<ui::Button> _nextLimitButton;
    engine::Ref<ui::Button> _previosLimitButton;
    engine::Ref<ui::InputField> _roomNameInputField;
    engine::Ref<engine::GameObject> _creationLockForLevel;
    engine::Ref<ui::Button> _createButton;
    engine::Ref<ui::InputField> _searchRoomName;
    engine::Ref<ui::Text> _searchRoomResult;

    void ApplyGameMode();
    void ApplyMap();
    void ApplyLimit();
    void _NextMap();
    void _PreviosMap();
    void _NextGameMode();
    void _PreviousGameMode();
    void _NextLimit();
    void _PreviousLimit();
    void _CreateGame();
    void _SearchRoom();
    void OnPlayerCustomDataUpdate();
    void OnResultJoiningRoomFromSearch() {}
    void OnErrorJoiningRoomFromSearch(int32_t errorCode);

    int32_t MapIndex() const { return _mapIndex; }
    int32_t GameModeIndex() const { return _gameModeIndex; }
    bool LastGameModeNextGameMode() const { return _lastGameModeNextGameMode; }

protected:
    void OnEnable() override;

private:
    // The mode at _gameModeIndex of the offered ones; none when nothing is offered.
    std::shared_ptr<GameModeBase> OfferedMode() const;
    // The selected mode's map at _mapIndex; none when it has no maps.
    std::shared_ptr<MapSettings> IndexedMap() const;
    // No offered mode can be played: nothing is selected and nothing can be created.
    void OfferNone();
    void MoveMapIndex(int32_t step);
    void MoveGameModeIndex(int32_t step);

    int32_t _mapIndex = 0;
    int32_t _gameModeIndex = 0;
    bool _lastGameModeNextGameMode = false;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
