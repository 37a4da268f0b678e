#pragma once
// The callback tables through which the room-service adapter reports to the in-match session. The
// session fills both once at start-up and hands them to the adapter; an empty entry is skipped.
#include "core/GameEnums.h"
#include "core/events/MessageTypes.h"
#include "network/NetworkPlayer.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace NetworkManagerDelegate {

using ND_InstantiatePlayerInNetwork =
    std::function<void(int32_t playerId, int32_t viewId, const glm::vec3& position, const glm::quat& rotation)>;
using ND_OnSyncValuesChange = std::function<void()>;
using ND_NetworkPlayerWork = std::function<void(const NetworkPlayer& networkPlayer)>;
using ND_UpdatePingTargetPlayer = std::function<void(int32_t playerId, int16_t playerPing)>;
using ND_OnPlayerJoinTeam = std::function<void(int32_t playerId, uint8_t team)>;
using ND_RequestPlayerStats = std::function<void(int32_t playerId)>;
using ND_UpdatePlayerStatForNewPlayer = std::function<void(const std::vector<std::vector<uint8_t>>& serializedData)>;
using ND_RoundEnd = std::function<void(PlayerTeam winner)>;
using ND_FreezeStart = std::function<void(float referenceFreezeTime)>;
using ND_ForceTeamChange = std::function<void(int32_t playerTeam)>;
using ND_RequestSpawn = std::function<void(int32_t playerId)>;
using ND_ResultSpawn = std::function<void(int32_t playerId, uint8_t spawnPointId)>;
using ND_LeftRoom = std::function<void()>;
using ND_ReceivedBackendDataForNewPlayer = std::function<void(int32_t playerId)>;
using ND_PickupWeapon = std::function<void(int64_t uniqueWeaponId, int32_t obtainerId)>;
using ND_RemoveDroppedWeapon = std::function<void(int64_t weaponUniqueId)>;
using ND_BoughtWeapon = std::function<void(uint8_t weaponId, int32_t weaponInstanceId, int32_t obtainerId)>;
using ND_ChangeGameState = std::function<void(GameStates targetGameState)>;
using ND_SendChatMessage = std::function<void(const std::string& text, int32_t id, MessageTypes messageType)>;
using ND_ChangeSight = std::function<void(int32_t playerId, bool activation, int32_t senderId)>;
using ND_OnBombPlanted = std::function<void(int32_t playerID, const glm::vec3& position)>;
using ND_OnBombDefused = std::function<void(int32_t playerID)>;
using ND_OnBombExploded = std::function<void()>;
using ND_SetBombOwner = std::function<void(int32_t playerId)>;
using ND_DistributeDefuseInfo = std::function<void(bool bombPlanted, const std::vector<float>& defuseInfo)>;

// Entry order is the table's; the comment says when the adapter invokes each.
struct NetworkDelegates {
    ND_InstantiatePlayerInNetwork InstantiatePlayerInNetwork;  // "RPC_InstantiatePlayerInNetwork" (player = sender)
    ND_OnSyncValuesChange OnSyncValuesChange;                  // the room's custom properties changed
    ND_NetworkPlayerWork OnPlayerConnected;                    // a member joined the room
    ND_NetworkPlayerWork OnPlayerCollectedRoomData;            // "RPC_PlayerCollectedRoomData" (sender's record)
    ND_ReceivedBackendDataForNewPlayer ReceivedBackendDataForNewPlayer;  // "RPC_ReceivedPlayfabDataForNewPlayer"
    ND_RequestPlayerStats RequestPlayerStats;                  // "RPC_RequestPlayerStats" at the master
    ND_UpdatePlayerStatForNewPlayer UpdatePlayerStatForNewPlayer;  // "RPC_UpdatePlayerStatsForNewPlayer"
    ND_NetworkPlayerWork OnPlayerJoinedRoom;                   // "RPC_PlayerJoinRoom" (sender's record)
    ND_NetworkPlayerWork OnPlayerDisconnected;                 // a member left the room
    ND_UpdatePingTargetPlayer UpdatePingTargetPlayer;          // "RPC_UpdatePingTargetPlayer"
    ND_OnPlayerJoinTeam OnPlayerJoinTeam;                      // "RPC_ChangePlayerTeam"
    ND_RoundEnd RoundEnd;                                      // "RPC_RoundEnd"
    ND_FreezeStart FreezeStart;                                // "RPC_FreezeStart"
    ND_ForceTeamChange ForceTeamChange;                        // "RPC_ForceTeamChange"
    ND_RequestSpawn RequestSpawnPoint;                         // "RPC_RequestSpawnPoint" at the master, no request pending
    ND_ResultSpawn ResultSpawnPoint;                           // "RPC_SetPlayerPosition"
    ND_LeftRoom LeftRoom;                                      // the local client left the room
    ND_PickupWeapon PickupWeapon;                              // "RPC_PickupWeapon" (obtainer = sender)
    ND_RemoveDroppedWeapon RemoveDroppedWeapon;                // "RPC_RemoveDroppedWeapon"
    ND_BoughtWeapon BoughtWeapon;                              // "RPC_BoughtWeapon" (obtainer = sender)
    ND_ChangeGameState ChangeGameState;                        // "RPC_ChangeGameState"
    ND_SendChatMessage SendChatMessage;                        // "RPC_SendChatMessage" (id = sender)
    ND_ChangeSight ChangeSight;                                // "RPC_ChangeSight" (sender id last)
};

// The bomb mode's table.
struct NetworkDelegatesDefuse {
    ND_OnBombPlanted OnBombPlanted;              // "RPC_OnBombPlanted" (player = sender)
    ND_OnBombDefused OnBombDefused;              // "RPC_OnBombDefused"
    ND_OnBombExploded OnBombExploded;            // "RPC_OnBombExploded"
    ND_SetBombOwner SetBombOwner;                // "RPC_SetBombOwner"
    ND_DistributeDefuseInfo DistributeDefuseInfo;  // "RPC_DistributeDefuseInfo"
};

// Calls an entry that is set; an empty entry is skipped.
template <class Fn, class... Args>
void Invoke(const Fn& entry, Args&&... args) {
    if (entry) entry(std::forward<Args>(args)...);
}

}  // namespace NetworkManagerDelegate
