#pragma once
// The game's build list of scenes: 0 the first scene, 1 the loading scene with the persistent
// managers, 2 the main menu, from 3 on one match scene per authored map (MatchScene.h), 8 the
// training level. Each builder creates its objects from code and the scene values in assets/scenes/.
namespace engine {
class World;
}

class SceneList {
public:
    SceneList() = delete;

    // Adds the scenes to the world's build list, and a log line for every scene loaded.
    static void RegisterScenes(engine::World& world);

    static void BuildInit(engine::World& world);
    static void BuildLoading(engine::World& world);
    // The loading scene's persistent managers that a match scene reads: the analytics pipeline and
    // the quality manager with the player's gameplay options. Tests that start at a match scene
    // add them here, as the loading scene does.
    static void AddMatchServices();
    // The loading scene's persistent managers that the main menu reads: the internet check and its
    // overlay, the room-service gateway and the tutorial sequencer with its progress recorder. Tests that start at the main menu
    // add them here, as the loading scene does.
    static void AddMenuServices();
    static void BuildMainMenu(engine::World& world);
};
