/*
 * Loads the catalogue of game modes and keeps the player's choice of mode and map, from the mode
 * window through to room creation. SetModeFiles stores the file list and rebuilds the catalogue,
 * and LoadGameMode turns each file into a validated mode with its maps. A click on a mode button
 * goes through ChangeSelectedGameMode, which also draws a map, and records the mode as played in
 * the preferences. CreateGameWithSelectedProperties then opens a room from that selection.
 */
#include "match/GameModeSettings.h"

#include "backend/BackendLocalLayer.h"
#include "core/GameSettings.h"
#include "core/Utility.h"
#include "platform/engine/Prefs.h"
#include "combat/PlayerNetworkSettings.h"
#include "match/GameModeBase.h"
#include "menu/ModeButton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "services/SoundManager.h"
#include "network/NetworkConnectionHandler.h"
#include "platform/engine/AssetReader.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

// Declared with the rest of the run's state in core/, answered here where the selection lives.
bool GameSettings::tutorial() {
    return Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::TUTORIAL;
}

// The result follows the catalogue's order, not the order of the window's list. The inner break
// keeps a mode from appearing twice when its type is listed twice.
std::vector<std::shared_ptr<GameModeBase>> GameModeSettings::AvaibleGameModeDetails() const {
    std::vector<std::shared_ptr<GameModeBase>> modes;
    for (const auto& mode : _allGameModeDetails) {
        for (GameModeTypes type : _avaibleGameModesInModeWindow) {
            if (mode->Type() == type) {
                modes.push_back(mode);
                break;
            }
        }
    }
    return modes;
}

// An unknown type falls back to the first catalogue mode, so the returned mode's Type() can differ
// from the one asked for. Null comes back only when the catalogue is empty.
std::shared_ptr<GameModeBase> GameModeSettings::GetGameMode(GameModeTypes type) const {
    for (const auto& mode : _allGameModeDetails) {
        if (mode->Type() == type) return mode;
    }
    engine::LogError("There is no game mode details for : " + ToString(type));
    return _allGameModeDetails.empty() ? nullptr : _allGameModeDetails.front();
}

// Leaves the selected map alone; ChangeSelectedGameMode is the call that also picks a map
// belonging to the new mode.
void GameModeSettings::SetSelectedGameModeType(GameModeTypes type) {
    _selectedGameMode = type;
    SelectedGameMode = GetGameMode(type);
}

void GameModeSettings::ChangeSelectedGameMode(GameModeTypes type) {
    SetSelectedGameModeType(type);
    // Needs the new mode in place, since the map is drawn from its list. Each call draws again, so
    // a map chosen earlier by scene name is replaced, and the player limit restarts at the new
    // map's default.
    SelectedMapSettings = SelectedGameMode ? SelectedGameMode->RandomMap() : nullptr;
    SelectedMapPlayerLimit = SelectedMapSettings ? SelectedMapSettings->DefaultLimit : 0;
}

void GameModeSettings::ChangeSelectedMapDetails(const std::string& sceneName) {
    if (!SelectedGameMode) return;
    for (const auto& map : SelectedGameMode->Maps) {
        // An unknown scene name keeps the current map. The loop runs on after a match, so the last
        // of several maps with the same scene wins.
        if (map->Scene == sceneName) SelectedMapSettings = map;
    }
}

// Without a backend layer the level counts as 0, which opens only modes with a limit of 0 or less.
// With a limit of 5, level 4 is locked and level 5 is open, unless ComingSoon holds the mode back.
bool GameModeSettings::GameModeUnlockDetail::IsUnlocked() const {
    const auto* layer = PlayerService::Local::BackendLocalLayer::TryInstance();
    const int32_t level = layer ? layer->Level : 0;
    return level >= LevelLimit && !ComingSoon;
}

GameModeLockLevels GameModeSettings::GetGameModeLockLevel(GameModeTypes type) const {
    const std::string key = Utility::GetLockLevelKey(type);
    // A saved level wins over the computed one, which is how Played survives a restart. The
    // computed level below is returned without being saved.
    if (engine::Prefs::HasKey(key)) return static_cast<GameModeLockLevels>(engine::Prefs::GetInt(key));
    // Searches the catalogue itself because GetGameMode's fallback would answer with another
    // mode's unlock details.
    for (const auto& mode : _allGameModeDetails) {
        if (mode->Type() == type)
            return mode->UnlockDetail.IsUnlocked() ? GameModeLockLevels::NewUnlock : GameModeLockLevels::Locked;
    }
    engine::LogError("Please add unlock details to GameModeSettings.");
    return GameModeLockLevels::Locked;
}

void GameModeSettings::ChangeGameModeLockLevel(GameModeTypes type, GameModeLockLevels level) const {
    // The enum's number is what gets stored and later cast back, so renumbering GameModeLockLevels
    // would change the meaning of values already saved.
    engine::Prefs::SetInt(Utility::GetLockLevelKey(type), static_cast<int32_t>(level));
}

// With no chosen name, each call makes a new random one, so a caller that needs the same name
// twice must keep the result.
std::string GameModeSettings::PrivateRoomName() const {
    if (!SelectedRoomName.empty()) return SelectedRoomName;
    return "P-Room" + std::to_string(engine::Random::Current()->Range(11111, 99999));
}

void GameModeSettings::CreateGameWithSelectedProperties() const {
    if (!SelectedMapSettings) {
        engine::LogError("A private room needs a selected map");
        return;
    }
    const std::string name = PrivateRoomName();
    const std::shared_ptr<MapSettings> map = SelectedMapSettings;
    const GameModeTypes mode = _selectedGameMode;
    // Captures copies because the callback may run after this method has returned and the
    // selection has moved on. The map itself is shared, so its player limit is read when the
    // callback runs.
    auto create = [name, map, mode] {
        NetworkConnectionHandler::Instance()->JoinOrCreateRoom(name, map->Scene, map->SelectedLimit(), mode, true, {}, {});
    };
    NetworkConnectionHandler* handler = NetworkConnectionHandler::Instance();
    // The tutorial goes through offline mode instead of connecting, but then creates its room with
    // the same callback.
    if (mode == GameModeTypes::TUTORIAL) handler->SetOfflineMode(create);
    else handler->Connect(create);
}

void GameModeSettings::InstantiateModeButtons(engine::Transform* parent) {
    for (const engine::Ref<ModeButton>& old : _instantiatedModeButtons) {
        // A button may already have been destroyed along with its window; its reference then gives
        // null and is skipped.
        if (ModeButton* button = old.Get()) engine::Destroy(button->GetGameObject());
    }
    _instantiatedModeButtons.clear();
    // Cleared so that the next click does not try to deselect a button of the previous window.
    m_selectedGameModeButton = nullptr;
    for (GameModeTypes type : _avaibleGameModesInModeWindow) {
        std::shared_ptr<GameModeBase> mode = GetGameMode(type);
        if (!mode) continue;  // an empty catalogue, logged by the lookup
        engine::GameObject* made =
            engine::World::Get().Instantiate(_modeButtonTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
        ModeButton* button = made ? made->GetComponent<ModeButton>() : nullptr;
        if (!button) {
            engine::LogError("Mode window: the button template \"" + _modeButtonTemplate + "\" has no mode button");
            if (made) engine::Destroy(made);
            // The same template serves each button, so the remaining types are not tried. No first
            // button is clicked in this case, and the earlier selection stands.
            return;
        }
        _instantiatedModeButtons.emplace_back(button);
        button->Init(std::move(mode));
    }
    // Opening the window counts as a click on the first button: it changes the selection, draws a
    // map, plays the sound and marks that mode as played.
    if (!_instantiatedModeButtons.empty()) ClickModeButton(_instantiatedModeButtons.front().Get());
}

// The button and its Details must be set. The previous button is deselected before the new one is
// selected, so clicking the same button again leaves it selected.
void GameModeSettings::ClickModeButton(ModeButton* button) {
    if (ModeButton* previous = m_selectedGameModeButton.Get()) previous->ChangeIsSelected(false);
    SoundManager::Instance()->PlayClickSound();
    m_selectedGameModeButton = button;
    const GameModeTypes type = button->Details->Type();
    ChangeSelectedGameMode(type);
    ChangeGameModeLockLevel(type, GameModeLockLevels::Played);
    button->ChangeIsSelected(true);
}

namespace {

// The avatar settings file a mode names: tag materials, the damage shake, the shield effect, tag
// height, aim smoothing and the hit sounds (clip names).
std::shared_ptr<PlayerNetworkSettings> ReadAvatarSettings(const engine::Assets& assets, const std::string& file) {
    // The shared pointer must outlive the reader below, which works on a reference into the parsed
    // document.
    const auto parsed = assets.ReadShared(file);  // kept parsed by the assets, not copied
    const nlohmann::json& json = *parsed;
    engine::AssetReader reader(json, file, engine::AssetReader::Notation::JsonPointer);
    auto settings = std::make_shared<PlayerNetworkSettings>();
    settings->PlayerTagMaterialRedTeam = reader.RequiredText("PlayerTagMaterialRedTeam");
    settings->PlayerTagMaterialBlueTeam = reader.RequiredText("PlayerTagMaterialBlueTeam");
    settings->DamageCameraShakeSettings = reader.Text("DamageCameraShakeSettings", "");
    settings->IlvulEffect = reader.RequiredText("IlvulEffect");
    settings->PlayerTagSpinAddition = reader.Number("PlayerTagSpinAddition", 1.0f);
    settings->PositionSmoother = reader.Number("PositionSmoother", 17.5f);
    if (!(settings->PositionSmoother > 0.0f)) reader.Fail("PositionSmoother", "expected a speed above 0");
    engine::AssetReader sounds = reader.Object("CharacterSounds");
    // Reads one required list of clip names; an empty list or an empty name is an error. The index
    // is appended to the error's path, so a bad third clip is reported at "/2".
    const auto clips = [&](const char* member) {
        std::vector<std::shared_ptr<media::AudioClip>> out;
        const nlohmann::json& names = sounds.RequiredArray(member);
        if (names.empty()) sounds.Fail(member, "expected at least one clip");
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i].is_string() || names[i].get<std::string>().empty())
                sounds.FailAt(sounds.PathOf(member) + "/" + std::to_string(i), "expected a clip name");
            out.push_back(std::make_shared<media::AudioClip>(names[i].get<std::string>()));
        }
        return out;
    };
    settings->HitSounds = clips("HitSounds");
    settings->HeadShotSounds = clips("HitSoundsHeadshot");
    sounds.Finish();
    reader.Finish();
    return settings;
}

}  // namespace

// Reads one mode with everything it refers to and throws when any part is unusable. The maps
// argument is a cache keyed by file path: modes that name the same map share one MapSettings
// object.
std::shared_ptr<GameModeBase> GameModeSettings::LoadGameMode(
    const engine::Assets& assets, const std::string& file, std::map<std::string, std::shared_ptr<MapSettings>>& maps) {
    const auto parsed = assets.ReadShared(file);  // kept parsed by the assets, not copied
    const nlohmann::json& json = *parsed;
    if (!json.is_object()) throw engine::AssetError(file, "expected an object");
    // Type is read ahead of the other fields because it decides which class is created to receive
    // them.
    const auto type = json.find("Type");
    if (type == json.end() || !type->is_number_integer())
        throw engine::AssetError(file, "Type: expected a mode type 0 to 7");
    std::shared_ptr<GameModeBase> mode = GameModeBase::Create(static_cast<GameModeTypes>(type->get<int32_t>()));
    try {
        JsonHelper::FromJson(json, *mode);
        mode->ReadOwnSettings(json);
    } catch (const std::exception& e) {
        // Parsing errors do not name the file, so they are rethrown as an asset error that does.
        throw engine::AssetError(file, engine::Assets::DescribeException(e));
    }
    const auto avatar = json.find("_playerNetworkSettings");
    if (avatar != json.end()) {
        if (!avatar->is_string()) throw engine::AssetError(file, "_playerNetworkSettings: expected an asset path");
        // Kept outside the try above, so a mistake in the avatar file is reported under that file
        // and not under the mode's.
        mode->_playerNetworkSettings = ReadAvatarSettings(assets, avatar->get<std::string>());
    }
    const auto mapNames = json.find("Maps");
    if (mapNames != json.end()) {
        if (!mapNames->is_array()) throw engine::AssetError(file, "Maps: expected a list of map names");
        for (const nlohmann::json& name : *mapNames) {
            if (!name.is_string()) throw engine::AssetError(file, "Maps: expected a list of map names");
            const std::string mapFile = std::string(kMapsFolder) + name.get<std::string>() + ".json";
            // The lookup inserts an empty entry when the map is new. Both failure paths erase it
            // again, so that no null map stays in the cache, and leave at once because the
            // reference is invalid after that.
            std::shared_ptr<MapSettings>& map = maps[mapFile];
            if (!map) {
                auto read = std::make_shared<MapSettings>();
                try {
                    JsonHelper::FromJson(*assets.ReadShared(mapFile), *read);
                } catch (const engine::AssetError&) {
                    maps.erase(mapFile);
                    throw;
                } catch (const std::exception& e) {
                    maps.erase(mapFile);
                    throw engine::AssetError(mapFile, engine::Assets::DescribeException(e));
                }
                map = std::move(read);
            }
            mode->Maps.push_back(map);
        }
    }
    // Comes after the maps are attached, as Validate requires at least one.
    mode->Validate(file);
    // A map object is matched back to its cache entry to find the file name for its errors. A map
    // shared by a team mode and a mode without teams is checked for each, since IsTeamGame is part
    // of the check.
    for (const auto& map : mode->Maps) {
        for (const auto& [mapFile, known] : maps) {
            if (known == map) map->Validate(mapFile, mode->IsTeamGame);
        }
    }
    return mode;
}

// A file that fails is logged and skipped, so the others still load. The order of files matters:
// the first mode that loads is the fallback of GetGameMode. The map cache lasts for this load
// only; afterwards the modes keep their maps alive.
void GameModeSettings::LoadModeFiles(const engine::Assets& assets, const std::vector<std::string>& files) {
    _allGameModeDetails.clear();
    std::map<std::string, std::shared_ptr<MapSettings>> maps;
    for (const std::string& name : files) {
        const std::string file = std::string(kModesFolder) + name + ".json";
        try {
            _allGameModeDetails.push_back(LoadGameMode(assets, file, maps));
        } catch (const std::exception& e) {
            engine::LogError(std::string("Game mode left out of the catalogue: ") + e.what());
        }
    }
}

void GameModeSettings::SetModeFiles(std::vector<std::string> files) {
    m_modeFiles = std::move(files);
    // Passes the member because the parameter has been moved from. The current assets must exist
    // before this call.
    LoadModeFiles(*engine::Assets::Current(), m_modeFiles);
}
