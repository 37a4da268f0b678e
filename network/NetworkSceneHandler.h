#pragma once
// Carries the player from a joined room to its match map: selects the room's mode and map,
// creates the match loading screen, holds the room service's incoming messages and loads the
// map's scene; once a match scene has loaded it prepares it and removes itself. Persistent: the
// first one lives on, a later copy removes itself.
#include "core/SingletonComponent.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <string>

namespace TXNetworking::MainMenu {

class NetworkSceneHandler : public SingletonComponent<NetworkSceneHandler> {
public:
    // Whether the room's "C0" names a mode of the catalogue and "C1" the scene of one of that
    // mode's maps; the reason is logged when not. A room creator chooses both, so a joiner checks
    // them before loading anything they name.
    static bool CheckRoomProperties();

    void InitRoomProperties();
    void InitLoadingScreen();
    void LoadSelectedScene();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine LoadSceneAfterOneFrame(std::string scene);
    void OnSceneLoaded(int32_t buildIndex);

    int m_sceneListener = 0;
    bool m_listening = false;
};

}  // namespace TXNetworking::MainMenu
