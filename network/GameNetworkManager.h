#pragma once
// The in-match network session of one game client: one component of the match scene that every
// part of the match calls for anything that crosses the network. It reaches the room service only
// through its adapter (INetworkHandler, GameNetworkManagerHandlerRealtime, network view 100);
// arriving calls and room callbacks come back through the callback tables to the Receiver_
// operations below, which apply the change or raise a bus message.
//
// Until the adapter is made (InitRealtime) the session answers as an offline room: the local id
// set with SetLocalPlayerID (1 by default) and the master flag of the installed room client, or the
// one set with SetIsMaster when no room client is in a room.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "core/events/MessageTypes.h"
#include "core/events/PlayerDisconnectedData.h"
#include "core/events/PlayerJoinTeamData.h"
#include "network/INetworkHandler.h"
#include "network/IPlayerNetworkHandler.h"
#include "network/NetworkLobbySettingsForJson.h"
#include "network/NetworkManagerDelegate.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/realtime/Value.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class PlayerNetwork;
class NetworkManagerSettings;
class GameNetworkManagerHandlerRealtime;

class GameNetworkManager : public engine::Script {
public:
    // The network view every client's session shares.
    static constexpr int32_t kNetworkViewId = 100;
    // Weapon id of the bomb in the carrier's inventory.
    static constexpr uint8_t kBombWeaponId = 21;

    GameNetworkManager();
    ~GameNetworkManager() override;

    // The current match scene's session; throws std::logic_error naming it outside a match scene.
    static GameNetworkManager& Instance();
    // The live session, or none ("is a match running").
    static GameNetworkManager* TryInstance();

    // Makes the adapter on the handler object (this object when none is set), hands it the callback
    // tables and seeds the member list from the room. Runs in Awake when a room client is in a room;
    // a later call while an adapter exists does nothing.
    void InitRealtime();
    void SetNetworkHandlerObject(engine::GameObject* object);
    void SetNetworkManagerSettings(std::shared_ptr<NetworkManagerSettings> settings);
    INetworkHandler* NetworkHandler() const { return _networkHandler; }
    INetworkHandlerDefuse* NetworkHandlerDefuse() const { return _networkHandlerDefuse; }

    // --- Queries ---
    int32_t LocalPlayerID() const;
    // Without an adapter (tests, an offline scene): the id the caller set; the adapter's otherwise.
    void SetLocalPlayerID(int32_t value);
    bool IsMaster() const;
    void SetIsMaster(bool value) { m_isMaster = value; }
    bool InRoom() const;
    double Time() const;
    int32_t Ping() const;
    bool IsMessageQueueRunning() const;
    void SetIsMessageQueueRunning(bool value);
    int32_t GetRoomMaxPlayerCount() const;
    std::string GetRoomName() const;
    // The room member list (the lobby tuning record's).
    // The record that holds the member list: the lobby tuning record, or without that asset (a scene
    // built without settings) one of the session's world.
    static NetworkLobbySettingsForJson& MemberListRecord();
    const std::vector<std::shared_ptr<NetworkPlayer>>& NetworkPlayerList() const;
    // The local player's team as a PlayerTeam value: its match record's; without a record the
    // team of its last EventPlayerJoinTeam, 0 before any.
    int32_t LocalPlayerTeam() const;
    // The local avatar: the cached one, else the registered one of the local id (then cached).
    PlayerNetwork* LocalPlayer();
    std::vector<PlayerNetwork*> AllPlayerList() const;
    PlayerNetwork* FindPlayerByActorID(int32_t actorId) const;
    bool CheckPlayerByPlayerID(int32_t id) const;
    // The team value of the id's match record; 0 without one.
    int32_t FindPlayerTeamByActorID(int32_t id) const;
    bool HasTransform(int32_t id) const;
    bool IsNetworkPlayerExist(int32_t id) const;
    bool IsNetworkPlayerExist(const std::string& backendId) const;
    NetworkPlayer* FindNetworkPlayer(int32_t id) const;
    NetworkPlayer* FindNetworkPlayer(const std::string& backendId) const;
    NetworkPlayer* FindNetworkPlayerByConnectionId(int32_t connectionID) const;

    // Transforms of every player and bot by player id; avatars and bots add theirs.
    std::map<int32_t, engine::Ref<engine::Transform>> AllTransformList;

    // --- Registry (avatars when enabled and disabled) ---
    void AddPlayerToList(PlayerNetwork* player);
    void RemovePlayerFromList(PlayerNetwork* player);
    void RegisterPlayer(PlayerNetwork* player) { AddPlayerToList(player); }
    void UnregisterPlayer(PlayerNetwork* player) { RemovePlayerFromList(player); }
    void ClearLocalPlayer() { _localPlayer = nullptr; }

    // --- Room state values (RoomSyncValues.h) ---
    void ClearSync();
    // A key already in the pending batch is refused with std::invalid_argument.
    void SetSyncValue(const std::string& key, realtime::Value value);
    void StartSync();
    realtime::Value GetSyncValue(const std::string& key) const;

    // --- Join and statistics ---
    void PlayerJoinedRoom();
    void RequestPlayerStats();
    // [MasterClient] The snapshot to the member; nothing on another client or for the local id.
    void DistributePlayerStats(int32_t playerID);
    // The join announcement at once, without the steps of PlayerJoinedRoom.
    void DataGatheringCompleted();
    bool IsDataUpdated() const { return _isDataUpdated; }
    bool StatUpdateCompleted() const { return _statUpdateCompleted; }
    bool IsJoinedRoomDataSended() const { return _isJoinedRoomDataSended; }

    // --- Avatars and spawning ---
    void RequestSpawn();
    // Always none: the avatar comes with the announcement on every client.
    engine::GameObject* InstantiatePlayerInNetwork(const glm::vec3& position, const glm::quat& rotation);
    void SetPlayerNetworkSettings(engine::GameObject* target, int32_t viewID, int32_t playerId);
    void DestroyInNetwork(engine::GameObject* target);
    void TryRespawnLocalPlayer(const glm::vec3& position, const glm::quat& rotation);

    // --- Messages to the other members ---
    void ChangeGameState(GameStates state);
    void ForceTeamChange(int32_t playerID, PlayerTeam team);
    void ChangePlayerSight(int32_t playerId, bool activation, bool isFreeForAll);
    void PickupWeapon(int64_t weaponUniqueId);
    void RemoveDroppedWeapon(int64_t weaponUniqueId);
    void BoughtWeapon(uint8_t weaponID, int32_t weaponInstanceId);
    void SendChatMessage(const std::string& text, MessageTypes type);
    void DistributePing();
    // [MasterClient] Ignored on other clients.
    void ChangeRoomActivation(bool activation);
    void OnBombPlanted();
    void OnBombDefused();
    void OnBombExploded();
    void FreezeStart(float referenceFreezeTime);
    void SetBombOwner(int32_t playerId);
    void DistributeDefuseInfo(int32_t playerID, bool bombPlanted, const std::vector<float>& defuseInfo);
    void ReceivedBackendDataForNewPlayer(int32_t playerId);
    // On the master, for a winner other than None: the local mode declares it; nothing is sent.
    void EndRound(PlayerTeam winner);

    // --- The match-end grant ---
    // The grant of every player's match rewards and statistics, made once per match whoever is
    // master: unless the room's flag says it was made, grants it (through the backend bridge, when
    // there is one) and sets the flag through the room adapter. Without an adapter the flag reads
    // as not set and nothing is written. True when this call made the grant.
    static bool GrantGameEndRewardsOnce(INetworkHandler* room);

    // --- Leaving ---
    void LeaveRoom();
    void Disconnect();
    void StopPingChecking();

    // --- Receivers (bound to the callback tables at start-up) ---
    void Receiver_InstantiatePlayerInNetwork(int32_t playerId, int32_t viewId, const glm::vec3& position,
                                             const glm::quat& rotation);
    void Receiver_OnSyncValuesChange() {}
    void Receiver_OnPlayerConnected(const NetworkPlayer& networkPlayer);
    void Receiver_PlayerCollectedRoomData(const NetworkPlayer& networkPlayer);
    void Receiver_ReceivedBackendDataForNewPlayer(int32_t /*playerId*/) {}
    void Receiver_RequestPlayerStats(int32_t playerId);
    void Receiver_UpdatePlayerStatForNewPlayer(const std::vector<std::vector<uint8_t>>& serializedData);
    void Receiver_OnPlayerJoinedRoom(const NetworkPlayer& networkPlayer);
    void Reciever_OnPlayerDisconnected(const NetworkPlayer& networkPlayer);
    void Reciever_UpdatePingTargetPlayer(int32_t playerId, int16_t playerPing);
    void Reciever_OnPlayerChangeTeam(int32_t playerId, uint8_t team);
    void Reciever_OnRoundEnd(PlayerTeam winner);
    void Receiver_FreezeStart(float /*referenceFreezeTime*/) {}
    void Receiver_ForceTeamChange(int32_t playerTeam);
    void Receiver_RequestSpawnPoint(int32_t playerId);
    void Receiver_ResultSpawnPoint(int32_t playerId, uint8_t spawnPointId);
    void Receiver_OnLeftRoom();
    void Receiver_PickupWeapon(int64_t uniqueWeaponId, int32_t obtainerId);
    void Receiver_RemoveDroppedWeapon(int64_t weaponUniqueId);
    void Receiver_BoughtWeapon(uint8_t weaponId, int32_t weaponInstanceId, int32_t obtainerId);
    void Receiver_ChangeGameState(GameStates targetGameState);
    void Receiver_SendChatMessage(const std::string& text, int32_t id, MessageTypes messageType);
    void Receiver_ChangeSight(int32_t playerId, bool activation, int32_t senderId);
    void Receiver_OnBombPlanted(int32_t playerID, const glm::vec3& position);
    void Receiver_OnBombDefused(int32_t playerID);
    void Receiver_OnBombExploded();
    void Receiver_SetBombOwner(int32_t playerId);
    void Receiver_DistributeDefuseInfo(bool /*bombPlanted*/, const std::vector<float>& /*defuseInfo*/) {}

    // The copies the receivers keep.
    const PlayerDisconnectedData& LastPlayerDisconnectedData() const { return _playerDisconnectedData; }
    const PlayerJoinTeamData& LastPlayerJoinTeamData() const { return _playerJoinTeamData; }
    int32_t PlayerJoinedRoomRealtimeSafeCheckFailCount() const { return _playerJoinedRoomRealtimeSafeCheckFailCount; }

    // The facade's calls through an avatar-style handler (a test's recording handler): "RPC_BoughtWeapon"
    // goes there when no adapter exists, and its returning calls go to ReceiveCall.
    const std::shared_ptr<IPlayerNetworkHandler>& Handler() const { return m_handler; }
    void SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler);
    // A facade call from another client through that handler. Malformed or unknown ones are logged
    // and dropped.
    void ReceiveCall(const PlayerNetworkCall& call);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Set-up, the join handshake and leaving (GameNetworkManager.cpp).
    NetworkManagerDelegate::NetworkDelegates MakeNetworkDelegates();
    NetworkManagerDelegate::NetworkDelegatesDefuse MakeNetworkDelegatesDefuse();
    void UpdatePlayerStates();
    void SendViewTo(PlayerNetwork& local, int32_t newcomer);
    void StopBackendSafeCheck();
    void SendJoinedRoomData();
    engine::Routine PlayerJoinedRoomRealtimeSafeCheck();
    engine::Routine WaitForActivation();
    engine::Routine PingChecking();
    // Members and teams (GameNetworkManagerMembers.cpp).
    void OnPlayerJoinTeam(class EventPlayerJoinTeam& message);
    // Room-level calls and spawning (GameNetworkManagerCalls.cpp).
    void SpawnOperations(PlayerNetwork& local);

    std::shared_ptr<NetworkManagerSettings> _networkManagerSettings;
    INetworkHandler* _networkHandler = nullptr;
    INetworkHandlerDefuse* _networkHandlerDefuse = nullptr;
    engine::Ref<GameNetworkManagerHandlerRealtime> m_adapter;
    engine::Ref<engine::GameObject> _networkHandlerObject;
    bool _isDataUpdated = false;
    bool _statUpdateCompleted = false;
    PlayerDisconnectedData _playerDisconnectedData;
    PlayerJoinTeamData _playerJoinTeamData;
    engine::RoutineHandle _pingChecking;
    bool _isJoinedRoomDataSended = false;
    int32_t _playerJoinedRoomRealtimeSafeCheckFailCount = 0;
    engine::RoutineHandle _playerJoinedRoomRealtimeSafeCheck;
    int32_t _localPlayerTeam = 0;
    std::vector<engine::Ref<PlayerNetwork>> _allPlayerList;
    engine::Ref<PlayerNetwork> _localPlayer;

    int32_t m_localPlayerID = 1;
    bool m_isMaster = true;
    std::shared_ptr<IPlayerNetworkHandler> m_handler;
    bool m_handlersRegistered = false;
};
