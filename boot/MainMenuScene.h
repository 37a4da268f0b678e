#pragma once
// The main menu's scene. Its windows and managers come with the menus; until then it holds one
// named root, built the way the match scene is (MatchScene.h), so its managers plug in here.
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
