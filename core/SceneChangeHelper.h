#pragma once
// The persistent scene helper: remembers the scene loaded last, announces every load on the bus
// (EventSceneChange) and loads scenes by build index or name.
#include "core/SingletonComponent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class SceneChangeHelper : public SingletonComponent<SceneChangeHelper> {
public:
    SceneChangeHelper();
    ~SceneChangeHelper() override;

    void OnSceneLoaded(int32_t scene, const std::string& name);

    static bool IsMainMenu();
    // Any scene above the main menu, the training level included.
    static bool IsInGame();
    static bool IsInLoading();

    // Replaces the current scene at the end of the frame.
    static void LoadScene(int32_t buildIndex);
    static void LoadScene(std::string_view sceneName);

    // The build index of the scene loaded last; none before the first load seen.
    static std::optional<int32_t> CurrentScene() { return _currentScene(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct State {
        std::optional<int32_t> _currentScene;
    };
    static std::optional<int32_t>& _currentScene();
    int m_listenerId = 0;
};
