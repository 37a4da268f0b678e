/*
 * Declares the two abstract interfaces through which the session talks to a room: one for any
 * match, one for the bomb mode. They are not related by inheritance, so an adapter that serves
 * both, as GameNetworkManagerHandlerRealtime does, derives from each and keeps two callback
 * tables. Requests go out through the methods, and what arrives comes back through the tables, so
 * these must be set before events are expected. Room state is written as a batch: ClearSync, then
 * SetSyncValue for each key, then StartSync.
 */
#pragma once
// The one adapter between the in-match session and the room service. The session reaches the
// service only through these members; the adapter reports back through the callback tables
// (NetworkManagerDelegate.h), which it owns once handed over.
//
// MasterClient: operations that only the master client runs carry the comment "[MasterClient]";
// nothing checks it at run time.
#include "core/GameEnums.h"
#include "network/NetworkManagerDelegate.h"
#include "network/NetworkPlayer.h"
#include "platform/realtime/Value.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
class EventPlayerJoinTeam;

class INetworkHandler {
public:
    // Virtual so that an adapter can be deleted through this interface.
    virtual ~INetworkHandler() = default;

    virtual const NetworkManagerDelegate::NetworkDelegates& Listeners() const = 0;
    // Replaces the whole table. To change one callback, copy Listeners(), edit the copy and hand
    // it back.
    virtual void SetListeners(NetworkManagerDelegate::NetworkDelegates listeners) = 0;
    virtual engine::GameObject* InstantiatePlayerInNetwork(const glm::vec3& position, const glm::quat& rotation) = 0;
    virtual void SetPlayerNetworkSettings(engine::GameObject* player, int32_t viewId, int32_t playerId) = 0;
    virtual void PlayerCollectedRoomData() = 0;
    virtual void PlayerJoinedRoom() = 0;
    virtual void ChangeRoomActivation(bool activation) = 0;
    virtual void DestroyInNetwork(engine::GameObject* target) = 0;
    virtual int32_t RoomMaxPlayerCount() const = 0;
    virtual std::string RoomName() const = 0;
    virtual int32_t LocalPlayerID() const = 0;
    virtual bool IsMaster() const = 0;
    virtual std::string LocalPlayerName() const = 0;
    virtual void SetLocalPlayerName(const std::string& value) = 0;
    virtual bool InRoom() const = 0;
    virtual bool IsMessageQueueRunning() const = 0;
    virtual void SetIsMessageQueueRunning(bool value) = 0;
    virtual int32_t Ping() const = 0;
    virtual double Time() const = 0;
    // The room-state batch (RoomSyncValues.h).
    virtual realtime::Value GetSyncValue(const std::string& key) const = 0;
    // Part of a batch, so callers follow it with StartSync.
    virtual void SetSyncValue(const std::string& key, realtime::Value value) = 0;
    virtual void ClearSync() = 0;
    virtual void StartSync() = 0;
    virtual void RequestPlayerStats() = 0;
    // [MasterClient]
    virtual void DistributePlayerStats(int32_t playerID, const std::vector<std::vector<uint8_t>>& serializedData) = 0;
    virtual void RoundEnd(PlayerTeam winnerTeam) = 0;
    virtual void Disconnect() = 0;
    virtual void LeaveRoom() = 0;
    virtual void ForceTeamChange(int32_t playerID, PlayerTeam playerTeam) = 0;
    virtual void ChangePlayerSight(int32_t playerID, bool activation, bool isFreeForAll) = 0;
    virtual void RequestSpawn() = 0;
    // The answer to RequestSpawn. The point id is 8 bits wide, so only 0 to 255 can be named.
    virtual void ResultSpawn(int32_t playerID, uint8_t spawnPointID) = 0;
    virtual void ReceivedBackendDataForNewPlayer(int32_t playerId) = 0;
    virtual void ChangeGameState(GameStates targetGameState) = 0;
    virtual void SendChatMessage(const std::string& text, uint8_t messageType) = 0;
    virtual void DistributePing() = 0;
    // GameNetworkManager forwards only the local player's joins here.
    virtual void OnPlayerJoinTeam(const EventPlayerJoinTeam& eventData) = 0;
    virtual void FreezeStart(float referenceFreezeTime) = 0;
    virtual void PickupWeapon(int64_t weaponUniqueId) = 0;
    virtual void RemoveDroppedWeapon(int64_t weaponUniqueId) = 0;
    virtual void BoughtWeapon(uint8_t weaponID, int32_t InstanceId) = 0;
    // An adapter may leave this empty, as the realtime one does, so callers cannot count on an
    // effect.
    virtual void UpdatePlayerStates(const std::vector<std::shared_ptr<NetworkPlayer>>& playerList) = 0;
};

// The bomb mode's part of the adapter.
class INetworkHandlerDefuse {
public:
    virtual ~INetworkHandlerDefuse() = default;
    virtual void OnBombPlanted(const glm::vec3& position) = 0;
    // Takes no player id: receivers apply a defuse only when the defuser it names is its sender,
    // so a client can report only its own.
    virtual void OnBombDefused() = 0;
    virtual void SetBombOwner(int32_t playerId) = 0;
    virtual void OnBombExploded() = 0;
    virtual void DistributeDefuseInfo(int32_t playerID, bool bombPlanted, const std::vector<float>& defuseInfo) = 0;
    virtual const NetworkManagerDelegate::NetworkDelegatesDefuse& ListenersDefuse() const = 0;
    // Independent of SetListeners: setting one table leaves the other as it was.
    virtual void SetListenersDefuse(NetworkManagerDelegate::NetworkDelegatesDefuse listeners) = 0;
};
