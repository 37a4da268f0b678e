#pragma once
// The in-match session's adapter over the room service client: the session's requests become
// named remote calls on network view 100 (or room state values), and arriving calls and room
// callbacks become invocations of the session's callback tables.
//
// The room is shared with other players' clients, so what arrives is outside input: a call with
// arguments of the wrong count or types is logged and dropped; a call that only the master may
// send is applied only when the server marked its sender as master; "RPC_OnBombDefused" only when
// the defuser it names is its sender. Drops are logged once per repeated reason (DroppedCallLog).
#include "network/INetworkHandler.h"
#include "network/RoomSyncValues.h"
#include "platform/engine/Script.h"
#include "platform/realtime/IRoomClient.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class GameNetworkManagerHandlerRealtime : public engine::Script,
                                          public INetworkHandler,
                                          public INetworkHandlerDefuse,
                                          public realtime::IRoomCallbacks,
                                          public realtime::IRemoteCallReceiver {
public:
    static constexpr int32_t kViewId = 100;

    GameNetworkManagerHandlerRealtime();
    ~GameNetworkManagerHandlerRealtime() override;

    // Registers with the installed room client (callbacks and view 100), seeds the member list from
    // the room and sets the stream rate. Runs in Awake; later calls do nothing.
    void Setup();

    // --- INetworkHandler ---
    const NetworkManagerDelegate::NetworkDelegates& Listeners() const override { return m_listeners; }
    void SetListeners(NetworkManagerDelegate::NetworkDelegates listeners) override { m_listeners = std::move(listeners); }
    engine::GameObject* InstantiatePlayerInNetwork(const glm::vec3& position, const glm::quat& rotation) override;
    void SetPlayerNetworkSettings(engine::GameObject* player, int32_t viewId, int32_t playerId) override;
    void PlayerCollectedRoomData() override;
    void PlayerJoinedRoom() override;
    void ChangeRoomActivation(bool activation) override;
    void DestroyInNetwork(engine::GameObject* target) override;
    int32_t RoomMaxPlayerCount() const override;
    std::string RoomName() const override;
    int32_t LocalPlayerID() const override;
    bool IsMaster() const override;
    // The room client's local member name; empty without a room client.
    std::string LocalPlayerName() const override;
    void SetLocalPlayerName(const std::string& value) override;
    bool InRoom() const override;
    bool IsMessageQueueRunning() const override;
    void SetIsMessageQueueRunning(bool value) override;
    int32_t Ping() const override;
    double Time() const override;
    realtime::Value GetSyncValue(const std::string& key) const override;
    void SetSyncValue(const std::string& key, realtime::Value value) override;
    void ClearSync() override { _roomProperties.ClearSync(); }
    void StartSync() override;
    void RequestPlayerStats() override;
    // [MasterClient]
    void DistributePlayerStats(int32_t playerID, const std::vector<std::vector<uint8_t>>& serializedData) override;
    void RoundEnd(PlayerTeam winnerTeam) override;
    void Disconnect() override;
    void LeaveRoom() override;
    void ForceTeamChange(int32_t playerID, PlayerTeam playerTeam) override;
    void ChangePlayerSight(int32_t playerID, bool activation, bool isFreeForAll) override;
    void RequestSpawn() override;
    void ResultSpawn(int32_t playerID, uint8_t spawnPointID) override;
    void ReceivedBackendDataForNewPlayer(int32_t playerId) override;
    void ChangeGameState(GameStates targetGameState) override;
    void SendChatMessage(const std::string& text, uint8_t messageType) override;
    void DistributePing() override;
    void OnPlayerJoinTeam(const EventPlayerJoinTeam& eventData) override;
    void FreezeStart(float referenceFreezeTime) override;
    void PickupWeapon(int64_t weaponUniqueId) override;
    void RemoveDroppedWeapon(int64_t weaponUniqueId) override;
    void BoughtWeapon(uint8_t weaponID, int32_t InstanceId) override;
    void UpdatePlayerStates(const std::vector<std::shared_ptr<NetworkPlayer>>& /*playerList*/) override {}

    // --- INetworkHandlerDefuse ---
    void OnBombPlanted(const glm::vec3& position) override;
    void OnBombDefused() override;
    void SetBombOwner(int32_t playerId) override;
    void OnBombExploded() override;
    void DistributeDefuseInfo(int32_t playerID, bool bombPlanted, const std::vector<float>& defuseInfo) override;
    const NetworkManagerDelegate::NetworkDelegatesDefuse& ListenersDefuse() const override { return m_listenersDefuse; }
    void SetListenersDefuse(NetworkManagerDelegate::NetworkDelegatesDefuse listeners) override {
        m_listenersDefuse = std::move(listeners);
    }

    // --- Room callbacks ---
    void OnLeftRoom() override;
    void OnMasterClientSwitched(const realtime::RoomMember& newMaster) override;
    void OnPlayerEnteredRoom(const realtime::RoomMember& member) override;
    void OnPlayerLeftRoom(const realtime::RoomMember& member) override;
    void OnRoomPropertiesUpdate(const realtime::PropertyBatch& changed, int32_t writerId) override;

    // --- Calls on view 100 ---
    void OnRemoteCall(const realtime::RemoteCall& call) override;

    // Forgets a member's pending spawn request (the master found no point to answer it with).
    void EndSpawnRequest(int32_t playerId) { _requestSpawnPoints.erase(playerId); }
    // The members whose spawn request this client, as master, is handling.
    const std::map<int32_t, bool>& RequestSpawnPoints() const { return _requestSpawnPoints; }

protected:
    void Awake() override { Setup(); }
    void OnDestroy() override;

private:
    realtime::IRoomClient* Client() const;
    // Sends on view 100; nothing (logged once) without a room client.
    void Send(const std::string& name, realtime::RpcTarget target, std::vector<realtime::Value> args,
              int32_t memberId = 0);
    // A record of a room member: backend id from its "PlayfabId" property, connection id 0.
    NetworkPlayer MakeRecord(const realtime::RoomMember& member) const;
    NetworkPlayer MakeRecord(int32_t memberId) const;
    struct CallRoute;
    // The route of a call on view 100; none for a name the session does not answer.
    static const CallRoute* FindCallRoute(std::string_view name);

    NetworkManagerDelegate::NetworkDelegates m_listeners;
    RoomSyncValues _roomProperties;
    std::map<int32_t, bool> _requestSpawnPoints;
    NetworkManagerDelegate::NetworkDelegatesDefuse m_listenersDefuse;
    realtime::IRoomClient* m_registeredClient = nullptr;
};
