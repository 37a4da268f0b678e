#pragma once
// Carries the player from a joined room to its match map: selects the room's mode and map,
// creates the match loading screen, holds the room service's incoming messages and loads the
// map's scene; once a match scene has loaded it prepares it and removes itself. Persistent: the
// first one lives on, a later copy removes itself.
#include "core/SingletonComponent.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <string>

class EventConnectionAttemptReach;
class EventMainMenuOnDisconnectedFromRealtime;
class EventMainMenuOnFailedToConnectRealtime;
class EventMainMenuOnJoinedLobby;
class EventMainMenuOnRealtimeCreateRoomFailed;
class EventMainMenuOnRealtimeJoinRoomFailed;

namespace TXNetworking::MainMenu {

class NetworkSceneHandler : public SingletonComponent<NetworkSceneHandler> {
public:
    // Whether the room's "C0" names a mode of the catalogue and "C1" the scene of one of that
    // mode's maps; the reason is logged when not. A room creator chooses both, so a joiner checks
    // them before loading anything they name.
    static bool CheckRoomProperties();

    // The loading screen's prefab.
    std::string _roomLoadingCanvas;

    void InitRoomProperties();
    void InitLoadingScreen();
    void LoadSelectedScene();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine LoadSceneAfterOneFrame(std::string scene);
    void OnSceneLoaded(int32_t buildIndex);
    // Gets the match scene ready for its map: welcome camera, minimap, tutorial flag, bomb sites.
    void PrepareMatchScene();

    void OnDisconnectedFromRealtime(EventMainMenuOnDisconnectedFromRealtime& message);
    void OnFailedToConnectRealtime(EventMainMenuOnFailedToConnectRealtime& message);
    void OnOnJoinedLobby(EventMainMenuOnJoinedLobby& message);
    void OnRealtimeCreateRoomFailed(EventMainMenuOnRealtimeCreateRoomFailed& message);
    void OnRealtimeJoinRoomFailed(EventMainMenuOnRealtimeJoinRoomFailed& message);
    void OnConnectionAttemptReach(EventConnectionAttemptReach& message);

    int m_sceneListener = 0;
    bool m_listening = false;
};

}  // namespace TXNetworking::MainMenu
