#pragma once
// The match scene of one map: the map from assets/maps/<scene>.json and the managers a match runs
// on, with their values from assets/scenes/Match.json. The app registers one scene per authored
// map under the map's scene name; tests build their matches through Build too, replacing only what
// they name in MatchSceneOptions.
//
// What Build makes, in this order (each object wakes once its components have their values):
//   the map root
//   "Match"               PlayerStatManager, InGameController (the selected mode's copy, the pool
//                         parents and the pooled avatars and team characters), SpawnManager,
//                         KillcamManager
//   "GameNetworkManager"  the session (its room adapter is made when the client is in a room)
//   "RoomController"      RoomUI with its widgets under "HUD" (controls, texts, banners, pause menu,
//                         the scoreboard and minimap; looks from the scene value "RoomUI"), the event
//                         and chat feeds and the chat window, DefuseUI with its bomb controls, the buy
//                         menu, the HUD layout's manager over the movable controls (laid out from
//                         assets/hud/HUDLayout.json), RoomController, RaycastManager (its four masks), AimAssistManager,
//                         CrossHair with its arms and indicators, the damage marker's looks, the kill
//                         badges, LocalInventoryManager, GameEndScoreboard with the reward panel
//   "TeamSelectPanel"     the team panel with its two buttons
//   "EffectManager"       the bullet traces and decals
//   "BackendGameManager"  the backend match bridge; it starts the handshake at the scene's first frame
// A map or scene value that does not read stops the build with an error naming it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BackendGameManager;
class CrossHair;
class GameEndScoreboard;
class GameModeBase;
class GameNetworkManager;
class InGameController;
class InGameDollarManager;
class PickupDropManager;
class BuyMenu;
class KillcamManager;
class LocalInventoryManager;
class PlayerStatManager;
class RaycastManager;
class RoomController;
class RoomUI;
class SpawnManager;
class TeamSelectPanel;
class EffectManager;
class AimAssistManager;

namespace engine {
class GameObject;
class SceneManager;
}  // namespace engine

struct MatchSceneOptions {
    // The mode asset the in-match controller copies for the selected type; none: the catalogue's.
    std::shared_ptr<GameModeBase> Mode;
};

// The scene's required parts, for callers that drive the scene.
struct MatchSceneObjects {
    engine::GameObject* Map = nullptr;
    InGameController* Controller = nullptr;
    PlayerStatManager* Stats = nullptr;
    SpawnManager* Spawns = nullptr;
    KillcamManager* Killcam = nullptr;
    InGameDollarManager* Money = nullptr;
    PickupDropManager* Drops = nullptr;
    GameNetworkManager* Session = nullptr;
    RoomUI* Screen = nullptr;
    RoomController* Room = nullptr;
    ::BuyMenu* BuyMenu = nullptr;
    RaycastManager* Shots = nullptr;
    AimAssistManager* AimAssist = nullptr;
    CrossHair* Crosshair = nullptr;
    LocalInventoryManager* Loadout = nullptr;
    GameEndScoreboard* Results = nullptr;
    TeamSelectPanel* TeamPanel = nullptr;
    EffectManager* Effects = nullptr;
    BackendGameManager* Bridge = nullptr;
};

class MatchScene {
public:
    MatchScene() = delete;

    static constexpr const char* kValues = "scenes/Match.json";
    static constexpr int32_t kFirstIndex = 3;
    // The training level's index; the match scenes fill the indices before it.
    static constexpr int32_t kTrainingIndex = 8;

    // The scene names of the maps the catalogue's modes play, each once, in catalogue order.
    static std::vector<std::string> AuthoredMaps();
    // Adds one scene per authored map from kFirstIndex on, and keeps the indices up to the
    // training level filled. Throws std::runtime_error when the maps do not fit before it.
    static void RegisterScenes(engine::SceneManager& scenes);

    // Builds the scene of the map into the current world. Throws std::runtime_error naming the map
    // file or scene value that does not read, or the manager that did not come up.
    static MatchSceneObjects Build(const std::string& scene, const MatchSceneOptions& options = {});
};
