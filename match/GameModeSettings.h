#pragma once
// The catalogue of game modes and maps, and the player's current choice of mode, map, player
// limit and private room name.
//
// Authored as assets/settings/GameModeSettings.json: "Modes" lists the mode files under
// assets/modes/ in catalogue order (each names its maps under assets/mapsettings/), and
// "AvaibleGameModesInModeWindow" the mode types the mode window offers. A mode file that does not
// read or validate is logged, naming the file and the field, and left out of the catalogue.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "match/MapSettings.h"
#include "platform/engine/Object.h"

class GameModeBase;
namespace engine {
class Transform;
}
namespace UIWindowHandler::Torvex2::MainMenu::Extra {
class ModeButton;
}

// Saved per mode type under "<type>LockLevel".
enum class GameModeLockLevels : int32_t { Locked = 0, NewUnlock = 1, Unlocked = 2, Played = 3 };

namespace engine {
class Assets;
}

class GameModeSettings : public Settings<GameModeSettings> {
public:
    static constexpr const char* kTypeName = "GameModeSettings";
    static constexpr const char* kModesFolder = "modes/";
    static constexpr const char* kMapsFolder = "mapsettings/";

    // The unlock rule of one mode.
    struct GameModeUnlockDetail {
        static constexpr const char* kTypeName = "GameModeUnlockDetail";
        int32_t LevelLimit = 0;  // 0: no level on the button
        bool ComingSoon = false;
        std::string LockText;  // a localisation term
        // The local player has the level and the mode is playable.
        bool IsUnlocked() const;
        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("LevelLimit", &GameModeUnlockDetail::LevelLimit),
                                      JsonHelper::Field("ComingSoon", &GameModeUnlockDetail::ComingSoon),
                                      JsonHelper::Field("LockText", &GameModeUnlockDetail::LockText));
        }
    };

    const std::vector<std::shared_ptr<GameModeBase>>& AllGameModeDetails() const { return _allGameModeDetails; }
    // The catalogue's modes whose type the mode window offers, in catalogue order.
    std::vector<std::shared_ptr<GameModeBase>> AvaibleGameModeDetails() const;
    // The first mode of the type; without one, logs and answers the catalogue's first (none when
    // the catalogue is empty).
    std::shared_ptr<GameModeBase> GetGameMode(GameModeTypes type) const;

    GameModeTypes SelectedGameModeType() const { return _selectedGameMode; }
    void SetSelectedGameModeType(GameModeTypes type);
    // Selects the mode and one of its maps at random, with that map's default player limit.
    void ChangeSelectedGameMode(GameModeTypes type);
    // The selected mode's (last) map with that scene becomes the selected map; none: unchanged.
    void ChangeSelectedMapDetails(const std::string& sceneName);
    // The saved level when there is one; else NewUnlock or Locked by the mode's unlock rule.
    GameModeLockLevels GetGameModeLockLevel(GameModeTypes type) const;
    void ChangeGameModeLockLevel(GameModeTypes type, GameModeLockLevels level) const;
    // SelectedRoomName, or "P-Room" and a random number in [11111, 99999) when it is empty.
    std::string PrivateRoomName() const;
    // Creates (or joins) the private room of the current choice under PrivateRoomName: offline
    // for the tutorial, else once connected. Once joined, the pre-match lobby takes over.
    void CreateGameWithSelectedProperties() const;

    using ModeButton = UIWindowHandler::Torvex2::MainMenu::Extra::ModeButton;
    // Makes one button from the template under the parent per mode type the mode window offers,
    // in list order, each initialised with its mode; then clicks the first. Buttons an earlier
    // call made are destroyed first, so a window enabled again never shows a mode twice.
    void InstantiateModeButtons(engine::Transform* parent);
    // Deselects the previous button, plays the click sound, selects the button's mode with a
    // random map of it, saves the mode as Played and marks the button selected.
    void ClickModeButton(ModeButton* button);
    ModeButton* SelectedGameModeButton() const { return m_selectedGameModeButton.Get(); }
    const std::vector<engine::Ref<ModeButton>>& InstantiatedModeButtons() const { return _instantiatedModeButtons; }

    // Reads and validates one mode file and its maps (maps already read are shared through the
    // cache). Throws engine::AssetError naming the file and the field.
    static std::shared_ptr<GameModeBase> LoadGameMode(const engine::Assets& assets, const std::string& file,
                                                      std::map<std::string, std::shared_ptr<MapSettings>>& maps);
    // Replaces the catalogue with the listed mode files; a bad one is logged and left out.
    void LoadModeFiles(const engine::Assets& assets, const std::vector<std::string>& files);

    std::vector<std::shared_ptr<GameModeBase>> _allGameModeDetails;
    std::vector<GameModeTypes> _avaibleGameModesInModeWindow;
    GameModeTypes _selectedGameMode = GameModeTypes::TDM;
    std::string SelectedRoomName;
    std::shared_ptr<GameModeBase> SelectedGameMode;  // the authored asset, not a match's copy
    std::shared_ptr<MapSettings> SelectedMapSettings;
    int32_t SelectedMapPlayerLimit = 0;
    std::string _modeButtonTemplate = "menu/ModeButton";  // the prefab of one mode button

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Property("Modes", &GameModeSettings::ModeFiles, &GameModeSettings::SetModeFiles),
            JsonHelper::Field("AvaibleGameModesInModeWindow", &GameModeSettings::_avaibleGameModesInModeWindow),
            JsonHelper::Field("ModeButtonTemplate", &GameModeSettings::_modeButtonTemplate));
    }

private:
    std::vector<engine::Ref<ModeButton>> _instantiatedModeButtons;
    engine::Ref<ModeButton> m_selectedGameModeButton;
    std::vector<std::string> ModeFiles() const { return m_modeFiles; }
    void SetModeFiles(std::vector<std::string> files);

    std::vector<std::string> m_modeFiles;
};
