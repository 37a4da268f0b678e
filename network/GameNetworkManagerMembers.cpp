// GameNetworkManager: the members and their avatars, the teams, the master and the room state values.
#include "network/GameNetworkManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backend/BackendGameManager.h"
#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "network/DroppedCallLog.h"
#include "network/NetworkLobbySettings.h"
#include "network/PlayerNetwork.h"
#include "network/RoomSyncValues.h"
#include "platform/engine/WorldLocal.h"
#include "platform/realtime/IRoomClient.h"

namespace {

// The member list lives in the lobby tuning record; without that asset (a scene built by a test
// without settings) the session keeps one of its own.
struct LocalMemberList {
    NetworkLobbySettingsForJson data;
};

}  // namespace

// The record is chosen anew on each call and nothing is copied between the two, so members added
// to the fallback list are no longer seen once the lobby settings are loaded. Reach the list
// through this method and do not keep the reference across that point.
NetworkLobbySettingsForJson& GameNetworkManager::MemberListRecord() {
    if (Settings<NetworkLobbySettings>::IsLoaded()) return Settings<NetworkLobbySettings>::Instance().Data;
    return engine::WorldLocal<LocalMemberList>::Get().data;
}

// --- Queries ---

int32_t GameNetworkManager::LocalPlayerID() const {
    // With an adapter present its id wins, and the value stored by SetLocalPlayerID is not
    // consulted.
    return _networkHandler ? _networkHandler->LocalPlayerID() : m_localPlayerID;
}

// The cached avatar belongs to the old id, so it is dropped together with it; the next
// LocalPlayer() call searches the registry again.
void GameNetworkManager::SetLocalPlayerID(int32_t value) {
    m_localPlayerID = value;
    _localPlayer = nullptr;
}

// Three sources in falling priority: the adapter, then the installed room client if it is in a
// room, and last the stored flag. The stored flag therefore counts only outside a room and without
// an adapter.
bool GameNetworkManager::IsMaster() const {
    if (_networkHandler) return _networkHandler->IsMaster();
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (client && client->InRoom()) return client->IsMaster();
    return m_isMaster;
}

bool GameNetworkManager::InRoom() const { return _networkHandler && _networkHandler->InRoom(); }
double GameNetworkManager::Time() const { return _networkHandler ? _networkHandler->Time() : 0.0; }
int32_t GameNetworkManager::Ping() const { return _networkHandler ? _networkHandler->Ping() : 0; }

bool GameNetworkManager::IsMessageQueueRunning() const {
    return _networkHandler && _networkHandler->IsMessageQueueRunning();
}

// Without an adapter the value is dropped, not remembered for an adapter that is set later.
void GameNetworkManager::SetIsMessageQueueRunning(bool value) {
    if (_networkHandler) _networkHandler->SetIsMessageQueueRunning(value);
}

// A result of 0 can mean that there is no adapter, so it must not be read as a room without
// places.
int32_t GameNetworkManager::GetRoomMaxPlayerCount() const {
    return _networkHandler ? _networkHandler->RoomMaxPlayerCount() : 0;
}

std::string GameNetworkManager::GetRoomName() const { return _networkHandler ? _networkHandler->RoomName() : ""; }

// This is the live list, not a copy; do not add or remove members while iterating over it.
const std::vector<std::shared_ptr<NetworkPlayer>>& GameNetworkManager::NetworkPlayerList() const {
    return MemberListRecord().NetworkPlayerList();
}

// The statistics record decides when there is one. Until then the answer is the team that
// OnPlayerJoinTeam stored for the local player.
int32_t GameNetworkManager::LocalPlayerTeam() const {
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* local = manager->TryFind(LocalPlayerID());
    return local ? static_cast<int32_t>(local->PlayerTeamValue()) : _localPlayerTeam;
}

// The avatar is looked up on first use and then cached. While none is registered the result is
// null and each call searches again, so an avatar that registers late is still found.
PlayerNetwork* GameNetworkManager::LocalPlayer() {
    if (!_localPlayer) _localPlayer = FindPlayerByActorID(LocalPlayerID());
    return _localPlayer.Get();
}

// Builds a fresh list on each call, leaving out avatars that are gone or being destroyed. Later
// registry changes do not alter it, but its plain pointers keep no avatar alive, so it should not
// be stored.
std::vector<PlayerNetwork*> GameNetworkManager::AllPlayerList() const {
    std::vector<PlayerNetwork*> list;
    for (const engine::Ref<PlayerNetwork>& player : _allPlayerList) {
        if (PlayerNetwork* avatar = player.Get(); avatar && !avatar->IsDestroying()) list.push_back(avatar);
    }
    return list;
}

PlayerNetwork* GameNetworkManager::FindPlayerByActorID(int32_t actorId) const {
    for (const engine::Ref<PlayerNetwork>& player : _allPlayerList) {
        PlayerNetwork* avatar = player.Get();
        // An avatar being destroyed is passed over, so a replacement registered under the same id
        // is found even while the old entry is still in the list.
        if (avatar && !avatar->IsDestroying() && avatar->PlayerID() == actorId) return avatar;
    }
    return nullptr;
}

bool GameNetworkManager::CheckPlayerByPlayerID(int32_t id) const { return FindPlayerByActorID(id) != nullptr; }

int32_t GameNetworkManager::FindPlayerTeamByActorID(int32_t id) const {
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* record = manager->TryFind(id);
    // An unknown player gives 0, even the local one; LocalPlayerTeam() falls back to the stored
    // team instead.
    return record ? static_cast<int32_t>(record->PlayerTeamValue()) : 0;
}

bool GameNetworkManager::HasTransform(int32_t id) const { return AllTransformList.count(id) > 0; }

bool GameNetworkManager::IsNetworkPlayerExist(int32_t id) const { return FindNetworkPlayer(id) != nullptr; }

bool GameNetworkManager::IsNetworkPlayerExist(const std::string& backendId) const {
    return FindNetworkPlayer(backendId) != nullptr;
}

// The list keeps ownership of the record. The pointer must not be held past the member's removal,
// which Reciever_OnPlayerDisconnected performs.
NetworkPlayer* GameNetworkManager::FindNetworkPlayer(int32_t id) const {
    for (const auto& player : NetworkPlayerList()) {
        if (player && player->PlayerID() == id) return player.get();
    }
    return nullptr;
}

NetworkPlayer* GameNetworkManager::FindNetworkPlayer(const std::string& backendId) const {
    for (const auto& player : NetworkPlayerList()) {
        if (player && player->BackendId() == backendId) return player.get();
    }
    return nullptr;
}

// The first match in list order wins. Records the realtime adapter makes carry connection id 0
// (see MakeRecord), so this lookup cannot tell those apart.
NetworkPlayer* GameNetworkManager::FindNetworkPlayerByConnectionId(int32_t connectionID) const {
    for (const auto& player : NetworkPlayerList()) {
        if (player && player->ConnectionID() == connectionID) return player.get();
    }
    return nullptr;
}

// --- Registry ---

void GameNetworkManager::AddPlayerToList(PlayerNetwork* player) {
    // Drop the entries of removed avatars, so the list stays as long as the live ones.
    std::erase_if(_allPlayerList, [](const engine::Ref<PlayerNetwork>& entry) { return !entry; });
    // Registering an avatar twice leaves one entry; otherwise AllPlayerList() would return it
    // twice.
    if (std::find(_allPlayerList.begin(), _allPlayerList.end(), player) != _allPlayerList.end()) return;
    _allPlayerList.emplace_back(player);
}

void GameNetworkManager::RemovePlayerFromList(PlayerNetwork* player) {
    std::erase_if(_allPlayerList,
                  [player](const engine::Ref<PlayerNetwork>& entry) { return !entry || entry == player; });
    // Without this, LocalPlayer() could go on returning the unregistered avatar from its cache, as
    // it searches only when the cache is empty.
    if (_localPlayer == player) _localPlayer = nullptr;
}

// --- Room state values ---

void GameNetworkManager::ClearSync() {
    if (_networkHandler) _networkHandler->ClearSync();
}

void GameNetworkManager::SetSyncValue(const std::string& key, realtime::Value value) {
    if (_networkHandler) _networkHandler->SetSyncValue(key, std::move(value));
}

void GameNetworkManager::StartSync() {
    if (_networkHandler) _networkHandler->StartSync();
}

// Without an adapter the key's default is returned, so callers get a value to read in either case.
realtime::Value GameNetworkManager::GetSyncValue(const std::string& key) const {
    return _networkHandler ? _networkHandler->GetSyncValue(key) : RoomSyncValues::DefaultOf(key);
}

// --- The match-end grant ---

bool GameNetworkManager::GrantGameEndRewardsOnce(INetworkHandler* room) {
    // The flag lives in the room state rather than in this client, so a member that becomes master
    // later can see that the grant was made. A null room is accepted: the flag then reads as its
    // default and nothing is written back.
    const char* key = Ruvelle::Ruvelle_Library::Sync::GameStateKeys::GameEndRewardsGranted;
    const realtime::Value granted = room ? room->GetSyncValue(key) : RoomSyncValues::DefaultOf(key);
    // Yields null when the value holds something other than a bool, which then counts as not
    // granted.
    const auto* flag = std::get_if<bool>(&granted);
    // A former master that set the flag has handed the grant out already.
    if (flag && *flag) return false;
    if (BackendGameManager* backend = BackendGameManager::Instance()) {
        backend->DistributeMatchRewards(false);
        backend->DistributePlayerStatistics(false);
    }
    if (room) {
        // Same order as in GameSettings::SetC4_Owner: clear, set, start. The write comes after the
        // grant above, and the next caller that reads the flag as true returns false before
        // reaching the backend.
        room->ClearSync();
        room->SetSyncValue(key, true);
        room->StartSync();
    }
    return true;
}

// --- Bus ---

void GameNetworkManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    // Joins of other players stop here. Reciever_OnPlayerChangeTeam raises the same event for
    // them, and without this test their team would overwrite the local one and be handed to the
    // adapter again.
    if (data.PlayerID() != LocalPlayerID()) return;
    _localPlayerTeam = static_cast<int32_t>(data.TargetTeam());
    // Name tags follow the local team.
    for (const auto& player : _allPlayerList) {
        if (PlayerNetwork* avatar = player.Get()) avatar->LocalPlayerChangeTeam(_localPlayerTeam);
    }
    if (_networkHandler) _networkHandler->OnPlayerJoinTeam(message);
}

// --- Receivers ---

void GameNetworkManager::Reciever_OnPlayerDisconnected(const NetworkPlayer& networkPlayer) {
    // Taken first because the id is still needed for the transform entry after the member's record
    // has been removed.
    const int32_t id = networkPlayer.PlayerID();
    PlayerStatManager* manager = PlayerStatManager::Instance();
    // The record may be missing, for instance when a member leaves before having statistics. The
    // event is still sent, with the name "Player", team None and not dead.
    const PlayerStats* record = manager->TryFind(id);
    _playerDisconnectedData =
        record ? PlayerDisconnectedData(record->Name, id, record->PlayerTeamValue(), record->IsDead(),
                                        networkPlayer.BackendId())
               : PlayerDisconnectedData("Player", id, PlayerTeam::None, false, networkPlayer.BackendId());
    // Sent before the removal below, so listeners that handle it at once can still find the member
    // in the list.
    EventManager::Send(EventPlayerDisconnect::Create(_playerDisconnectedData));
    if (IsNetworkPlayerExist(id)) UpdatePlayerStates();
    MemberListRecord().RemoveNetworkPlayer(networkPlayer);
    AllTransformList.erase(id);
}

void GameNetworkManager::Reciever_UpdatePingTargetPlayer(int32_t playerId, int16_t playerPing) {
    // Pings that arrive before the flag is set are ignored, not queued; those for a player without
    // a record have no effect either.
    if (!_isDataUpdated) return;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    if (PlayerStats* record = manager->TryFind(playerId)) record->ChangePing(playerPing);
}

void GameNetworkManager::Reciever_OnPlayerChangeTeam(int32_t playerId, uint8_t team) {
    if (!_isDataUpdated) return;
    // Whether the switch was allowed is the sender's rule; only the team itself is checked here.
    if (team != static_cast<uint8_t>(PlayerTeam::BlueTeam) && team != static_cast<uint8_t>(PlayerTeam::RedTeam)) {
        DroppedCallLog::Log(playerId, "Dropped remote call RPC_ChangePlayerTeam from player " + std::to_string(playerId) +
                            ": team " + std::to_string(team) + " is neither Blue nor Red");
        // Leaves before the stored join data is touched, so a rejected team neither replaces the
        // last accepted one nor reaches any listener.
        return;
    }
    // This only announces the change. For the local player's id, OnPlayerJoinTeam then stores the
    // team and refreshes the name tags.
    _playerJoinTeamData = PlayerJoinTeamData(playerId, static_cast<int32_t>(team));
    EventManager::Send(EventPlayerJoinTeam::Create(_playerJoinTeamData));
}

void GameNetworkManager::Receiver_ForceTeamChange(int32_t playerTeam) {
    if (!_isDataUpdated) return;
    // The call carries no player id: the team is applied to this client's own room controller.
    RoomController::Instance()->JoinedTeam(playerTeam);
}
