#pragma once
// The menu's one gateway to the room service: connecting, going offline, creating and joining
// rooms and reading the room list. It turns the service's callbacks into one-shot completions the
// callers hand in, and into the main-menu bus messages.
//
// Completions are deferred: a registration is stored one end-of-frame after the call, and a
// firing looks for the stored completion two end-of-frames after the event, runs it and removes
// it. At most one completion waits per state; a later registration replaces it. A completion that
// throws is logged and stays stored, so the next firing of its state runs it again.
//
// Persistent: it is made with the loading scene's managers, so the launch connects through it
// before the main menu opens, and lives on across matches; a later copy removes itself. It needs the world's room client (realtime::IRoomClient::Current).
#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Routine.h"
#include "platform/realtime/IRoomClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum class CurrentNetworkStates : int32_t {
    Disconnecting = 0,
    Disconnected = 1,
    OfflineMode = 2,
    Online = 3,
    Connecting = 4,
    JoiningOrCreatingRoom = 5,
    JoiningOrCreatingRoomFailed = 6,
    JoiningOrCreatingRoomSuccess = 7,
    JoiningRoom = 8,
    JoinRoomFailed = 9,
    JoinRoomSuccess = 10,
};

class NetworkConnectionHandler : public SingletonComponent<NetworkConnectionHandler>, public realtime::IRoomCallbacks {
public:
    using Action = std::function<void()>;
    using ErrorAction = std::function<void(int32_t)>;
    using RoomListAction = std::function<void(const std::vector<realtime::RoomInfo>&, int32_t)>;

    // The lobby-visible room keys, in the order the lobby lists them.
    static const std::vector<std::string>& LobbyKeys();
    static constexpr const char* kLobbyName = "SQL_TestLobby";
    // Where the client's application identifiers are authored.
    static constexpr const char* kClientSettingsAsset = "realtime/ClientSettings.json";
    static constexpr int32_t kCannotSendCode = -3;
    static constexpr int32_t kMaxConnectionAttempt = 10;
    static constexpr int32_t kRoomListReads = 10;
    static constexpr float kRoomListReadDelay = 0.25f;

    void Connect(Action callback = {});
    void Disconnect(Action callback = {});
    void ReConnect(Action callback = {});
    void SetOfflineMode(Action callback = {});
    void JoinOrCreateRoom(const std::string& roomName, const std::string& mapSceneName, int32_t maxPlayers,
                          GameModeTypes mode, bool isPrivate, Action result = {}, Action error = {});
    void JoinRoom(const std::string& roomName, Action result = {}, ErrorAction error = {});
    void JoinRandomRoom(const std::string& filter, Action result = {}, ErrorAction error = {});
    // The final flag is not read.
    void RefreshRoom(RoomListAction result, bool final = false);

    // The round trip to the service, ms.
    static int32_t Ping();
    // A fresh random wait in seconds for the current round trip, from the lobby settings' ping
    // brackets (a round trip of 0 before the room service measured one).
    static float PingBracketTime();
    int32_t CountOfPlayers() const;
    int32_t CountOfPlayersInRooms() const;
    int32_t CountOfPlayersOnMaster() const;
    // Upper case ("EU"); empty while not connected.
    std::string CloudRegion() const;

    CurrentNetworkStates CurrentNetworkState() const { return m_currentNetworkState; }
    void SetCurrentNetworkState(CurrentNetworkStates state) { m_currentNetworkState = state; }
    bool RefreshingRoom() const { return m_refreshingRoom; }
    const std::vector<realtime::RoomInfo>& AvailableRooms() const { return m_availableRooms; }
    int32_t ConnectionAttemptCount() const { return m_connectionAttemptCount; }
    // Whether a completion waits under the state.
    bool HasTargetAction(CurrentNetworkStates state) const;

    // Room service callbacks.
    void OnJoinedLobby() override;
    void OnCreatedRoom() override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(int32_t code, const std::string& message) override;
    void OnJoinRoomFailed(int32_t code, const std::string& message) override;
    void OnJoinRandomFailed(int32_t code, const std::string& message) override;
    void OnLeftRoom() override;
    void OnDisconnected(const std::string& cause) override;
    void OnPlayerEnteredRoom(const realtime::RoomMember& member) override;
    void OnPlayerLeftRoom(const realtime::RoomMember& member) override;
    void OnMasterClientSwitched(const realtime::RoomMember& newMaster) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct TargetAction {
        Action plain;
        ErrorAction withCode;
        bool Present() const { return plain || withCode; }
    };

    static realtime::IRoomClient& Client();
    void InitializeRealtime();
    void RegisterAction(CurrentNetworkStates state, Action callback);
    void RegisterErrorAction(CurrentNetworkStates state, ErrorAction callback);
    engine::Routine StoreAfterEndOfFrame(CurrentNetworkStates state, TargetAction action);
    void FireAction(CurrentNetworkStates state, int32_t code = 0);
    engine::Routine FireAfterTwoEndOfFrames(CurrentNetworkStates state, int32_t code);
    bool IsStored(CurrentNetworkStates state) const { return HasTargetAction(state); }
    bool IsStoredOrComing(CurrentNetworkStates state) const;
    // Switches the client's offline mode, ending an offline session first when it is switched off.
    void SwitchOfflineMode(bool offline);
    bool CanSendRoomRequest() const;
    // A room request the client cannot send: disconnect, then the caller's failure.
    void FailUnsent(Action afterDisconnect);
    void ShowLoading(const char* term, float percentage);
    engine::Routine WaitForDisconnectFromRealtimeAction();
    engine::Routine RoomListRoutine();
    void JoinWhenOnline(std::function<void()> request, Action result, ErrorAction error);

    CurrentNetworkStates m_currentNetworkState = CurrentNetworkStates::Disconnecting;
    std::map<CurrentNetworkStates, TargetAction> m_targetActions;
    // Registrations started but not yet stored (they land at the end of the frame).
    std::map<CurrentNetworkStates, int32_t> m_pendingRegistrations;
    std::string m_targetRegionToChange = "asia";
    int32_t m_connectionAttemptCount = 0;
    int32_t m_maximumConnectionAttempt = kMaxConnectionAttempt;
    std::vector<realtime::RoomInfo> m_availableRooms;
    bool m_refreshingRoom = false;
    RoomListAction m_roomListResult;
    engine::RoutineHandle m_roomListRoutine;
    // Disconnects of the offline session this handler ended itself; not the service's.
    int32_t m_quietDisconnects = 0;
    bool m_registered = false;
};
