#pragma once
// The main menu's scene: one named root holding the menu soldier and the message box, built the
// way the match scene is (MatchScene.h), so the menu's managers plug in here. The persistent
// window controller adds the canvas and its windows once the scene has loaded.
#include <cstdint>

namespace engine {
class GameObject;
}

struct MainMenuSceneObjects {
    engine::GameObject* Root = nullptr;
};

class MainMenuScene {
public:
    MainMenuScene() = delete;

    static constexpr int32_t kIndex = 2;
    static constexpr const char* kName = "MainMenu";

    // Builds the scene into the current world.
    static MainMenuSceneObjects Build();
};
