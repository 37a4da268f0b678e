#include "network/GameNetworkManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backend/BackendGameManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventChatMessageSend.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventRequestPlayerStats.h"
#include "core/events/EventScreenChange.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "match/SpawnManagerBase.h"
#include "match/SpawnPoint.h"
#include "combat/FPSMouseLook.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkManagerSettings.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorldLocal.h"
#include "platform/realtime/IRoomClient.h"

namespace {

struct SessionState {
    engine::Ref<GameNetworkManager> instance;
};

// The member list lives in the lobby tuning record; without that asset (a scene built by a test
// without settings) the session keeps one of its own.
struct LocalMemberList {
    NetworkLobbySettingsForJson data;
};

NetworkLobbySettingsForJson& MemberData() { return GameNetworkManager::MemberListRecord(); }

PlayerStatManager* Stats() { return PlayerStatManager::TryInstance(); }

GameModeBase* CurrentGameMode() {
    InGameController* controller = InGameController::TryInstance();
    return controller ? controller->CurrentGameMode() : nullptr;
}

}  // namespace

NetworkLobbySettingsForJson& GameNetworkManager::MemberListRecord() {
    if (Settings<NetworkLobbySettings>::IsLoaded()) return Settings<NetworkLobbySettings>::Instance().Data;
    return engine::WorldLocal<LocalMemberList>::Get().data;
}

GameNetworkManager::GameNetworkManager() = default;
GameNetworkManager::~GameNetworkManager() = default;

GameNetworkManager& GameNetworkManager::Instance() {
    if (GameNetworkManager* live = TryInstance()) return *live;
    // Made inactive so it wakes knowing it was made on demand.
    engine::GameObject* object = engine::GameObject::Create("GameNetworkManager", nullptr, false);
    GameNetworkManager* made = object->AddComponent<GameNetworkManager>();
    made->m_madeOnDemand = true;
    object->SetActive(true);
    return *made;
}

GameNetworkManager* GameNetworkManager::TryInstance() {
    GameNetworkManager* live = engine::WorldLocal<SessionState>::Get().instance.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

void GameNetworkManager::Awake() {
    engine::Ref<GameNetworkManager>& instance = engine::WorldLocal<SessionState>::Get().instance;
    // A scene's own session takes over from one made on demand before it, with what was registered.
    if (instance && !instance->IsDestroying() && instance->m_madeOnDemand && instance.Get() != this) {
        GameNetworkManager* early = instance.Get();
        _allPlayerList = std::move(early->_allPlayerList);
        AllTransformList = std::move(early->AllTransformList);
        m_localPlayerID = early->m_localPlayerID;
        m_isMaster = early->m_isMaster;
        if (early->m_handler) SetHandler(std::move(early->m_handler));
        // One adapter holds view 100: the early one's goes before this one makes its own.
        if (early->m_adapter) engine::DestroyImmediate(early->m_adapter.Get());
        early->_networkHandler = nullptr;
        early->_networkHandlerDefuse = nullptr;
        engine::Destroy(early->GetGameObject());
        instance = nullptr;
    }
    if (!instance || instance->IsDestroying()) instance = this;
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (client && client->InRoom()) InitRealtime();
}

void GameNetworkManager::OnEnable() {
    if (m_handlersRegistered) return;
    EventManager::RegisterHandler<EventPlayerJoinTeam, &GameNetworkManager::OnPlayerJoinTeam>(this);
    m_handlersRegistered = true;
}

void GameNetworkManager::OnDisable() {
    if (!m_handlersRegistered) return;
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &GameNetworkManager::OnPlayerJoinTeam);
    m_handlersRegistered = false;
}

void GameNetworkManager::OnDestroy() {
    if (m_handler) m_handler->SetReceiver({});
}

void GameNetworkManager::SetNetworkHandlerObject(engine::GameObject* object) { _networkHandlerObject = object; }

void GameNetworkManager::SetNetworkManagerSettings(std::shared_ptr<NetworkManagerSettings> settings) {
    _networkManagerSettings = std::move(settings);
}

void GameNetworkManager::InitRealtime() {
    if (m_adapter) return;
    engine::GameObject* target = _networkHandlerObject ? _networkHandlerObject.Get() : GetGameObject();
    GameNetworkManagerHandlerRealtime* adapter = target->AddComponent<GameNetworkManagerHandlerRealtime>();
    adapter->Setup();
    m_adapter = adapter;
    _networkHandler = adapter;
    _networkHandlerDefuse = adapter;
    _networkHandler->SetListeners(MakeNetworkDelegates());
    _networkHandlerDefuse->SetListenersDefuse(MakeNetworkDelegatesDefuse());
    UpdatePlayerStates();
}

NetworkManagerDelegate::NetworkDelegates GameNetworkManager::MakeNetworkDelegates() {
    NetworkManagerDelegate::NetworkDelegates d;
    // The tables outlive no session: the adapter sits on this scene and goes with it.
    d.InstantiatePlayerInNetwork = [this](int32_t id, int32_t view, const glm::vec3& p, const glm::quat& r) {
        Receiver_InstantiatePlayerInNetwork(id, view, p, r);
    };
    d.OnSyncValuesChange = [this] { Receiver_OnSyncValuesChange(); };
    d.OnPlayerConnected = [this](const NetworkPlayer& p) { Receiver_OnPlayerConnected(p); };
    d.OnPlayerCollectedRoomData = [this](const NetworkPlayer& p) { Receiver_PlayerCollectedRoomData(p); };
    d.ReceivedBackendDataForNewPlayer = [this](int32_t id) { Receiver_ReceivedBackendDataForNewPlayer(id); };
    d.RequestPlayerStats = [this](int32_t id) { Receiver_RequestPlayerStats(id); };
    d.UpdatePlayerStatForNewPlayer = [this](const std::vector<std::vector<uint8_t>>& data) {
        Receiver_UpdatePlayerStatForNewPlayer(data);
    };
    d.OnPlayerJoinedRoom = [this](const NetworkPlayer& p) { Receiver_OnPlayerJoinedRoom(p); };
    d.OnPlayerDisconnected = [this](const NetworkPlayer& p) { Reciever_OnPlayerDisconnected(p); };
    d.UpdatePingTargetPlayer = [this](int32_t id, int16_t ping) { Reciever_UpdatePingTargetPlayer(id, ping); };
    d.OnPlayerJoinTeam = [this](int32_t id, uint8_t team) { Reciever_OnPlayerChangeTeam(id, team); };
    d.RoundEnd = [this](PlayerTeam winner) { Reciever_OnRoundEnd(winner); };
    d.FreezeStart = [this](float time) { Receiver_FreezeStart(time); };
    d.ForceTeamChange = [this](int32_t team) { Receiver_ForceTeamChange(team); };
    d.RequestSpawnPoint = [this](int32_t id) { Receiver_RequestSpawnPoint(id); };
    d.ResultSpawnPoint = [this](int32_t id, uint8_t point) { Receiver_ResultSpawnPoint(id, point); };
    d.LeftRoom = [this] { Receiver_OnLeftRoom(); };
    d.PickupWeapon = [this](int64_t id, int32_t obtainer) { Receiver_PickupWeapon(id, obtainer); };
    d.RemoveDroppedWeapon = [this](int64_t id) { Receiver_RemoveDroppedWeapon(id); };
    d.BoughtWeapon = [this](uint8_t weapon, int32_t instance, int32_t obtainer) {
        Receiver_BoughtWeapon(weapon, instance, obtainer);
    };
    d.ChangeGameState = [this](GameStates state) { Receiver_ChangeGameState(state); };
    d.SendChatMessage = [this](const std::string& text, int32_t id, MessageTypes type) {
        Receiver_SendChatMessage(text, id, type);
    };
    d.ChangeSight = [this](int32_t id, bool activation, int32_t sender) { Receiver_ChangeSight(id, activation, sender); };
    return d;
}

NetworkManagerDelegate::NetworkDelegatesDefuse GameNetworkManager::MakeNetworkDelegatesDefuse() {
    NetworkManagerDelegate::NetworkDelegatesDefuse d;
    d.OnBombPlanted = [this](int32_t id, const glm::vec3& position) { Receiver_OnBombPlanted(id, position); };
    d.OnBombDefused = [this](int32_t id) { Receiver_OnBombDefused(id); };
    d.OnBombExploded = [this] { Receiver_OnBombExploded(); };
    d.SetBombOwner = [this](int32_t id) { Receiver_SetBombOwner(id); };
    d.DistributeDefuseInfo = [this](bool planted, const std::vector<float>& info) {
        Receiver_DistributeDefuseInfo(planted, info);
    };
    return d;
}

// --- Queries ---

int32_t GameNetworkManager::LocalPlayerID() const {
    return _networkHandler ? _networkHandler->LocalPlayerID() : m_localPlayerID;
}

void GameNetworkManager::SetLocalPlayerID(int32_t value) {
    m_localPlayerID = value;
    _localPlayer = nullptr;
}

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

void GameNetworkManager::SetIsMessageQueueRunning(bool value) {
    if (_networkHandler) _networkHandler->SetIsMessageQueueRunning(value);
}

int32_t GameNetworkManager::GetRoomMaxPlayerCount() const {
    return _networkHandler ? _networkHandler->RoomMaxPlayerCount() : 0;
}

std::string GameNetworkManager::GetRoomName() const { return _networkHandler ? _networkHandler->RoomName() : ""; }

const std::vector<std::shared_ptr<NetworkPlayer>>& GameNetworkManager::NetworkPlayerList() const {
    return MemberData().NetworkPlayerList();
}

int32_t GameNetworkManager::LocalPlayerTeam() const {
    PlayerStatManager* manager = Stats();
    const PlayerStats* local = manager ? manager->TryFind(LocalPlayerID()) : nullptr;
    return local ? static_cast<int32_t>(local->PlayerTeamValue()) : _localPlayerTeam;
}

PlayerNetwork* GameNetworkManager::LocalPlayer() {
    if (!_localPlayer) _localPlayer = FindPlayerByActorID(LocalPlayerID());
    return _localPlayer.Get();
}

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
        if (avatar && !avatar->IsDestroying() && avatar->PlayerID() == actorId) return avatar;
    }
    return nullptr;
}

bool GameNetworkManager::CheckPlayerByPlayerID(int32_t id) const { return FindPlayerByActorID(id) != nullptr; }

int32_t GameNetworkManager::FindPlayerTeamByActorID(int32_t id) const {
    PlayerStatManager* manager = Stats();
    const PlayerStats* record = manager ? manager->TryFind(id) : nullptr;
    return record ? static_cast<int32_t>(record->PlayerTeamValue()) : 0;
}

bool GameNetworkManager::HasTransform(int32_t id) const { return AllTransformList.count(id) > 0; }

bool GameNetworkManager::IsNetworkPlayerExist(int32_t id) const { return FindNetworkPlayer(id) != nullptr; }

bool GameNetworkManager::IsNetworkPlayerExist(const std::string& backendId) const {
    return FindNetworkPlayer(backendId) != nullptr;
}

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
    if (std::find(_allPlayerList.begin(), _allPlayerList.end(), player) != _allPlayerList.end()) return;
    _allPlayerList.emplace_back(player);
}

void GameNetworkManager::RemovePlayerFromList(PlayerNetwork* player) {
    std::erase_if(_allPlayerList,
                  [player](const engine::Ref<PlayerNetwork>& entry) { return !entry || entry == player; });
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

realtime::Value GameNetworkManager::GetSyncValue(const std::string& key) const {
    return _networkHandler ? _networkHandler->GetSyncValue(key) : RoomSyncValues::DefaultOf(key);
}

// --- Join and statistics ---

void GameNetworkManager::PlayerJoinedRoom() {
    _isDataUpdated = true;
    DistributePing();
    if (Time() <= 0.0) {
        _playerJoinedRoomRealtimeSafeCheckFailCount = 0;
        if (_playerJoinedRoomRealtimeSafeCheck.Running()) StopRoutine(_playerJoinedRoomRealtimeSafeCheck);
        _playerJoinedRoomRealtimeSafeCheck = StartRoutine(PlayerJoinedRoomRealtimeSafeCheck());
    } else {
        SendJoinedRoomData();
    }
}

engine::Routine GameNetworkManager::PlayerJoinedRoomRealtimeSafeCheck() {
    co_await engine::WaitForSeconds(1.0f);
    while (true) {
        engine::Log("Network time check " + std::to_string(_playerJoinedRoomRealtimeSafeCheckFailCount));
        ++_playerJoinedRoomRealtimeSafeCheckFailCount;
        if (Time() > 0.0 || _playerJoinedRoomRealtimeSafeCheckFailCount > 9) {
            SendJoinedRoomData();
            co_return;
        }
        co_await engine::WaitForSeconds(1.0f);
    }
}

void GameNetworkManager::SendJoinedRoomData() {
    if (_isJoinedRoomDataSended) {
        engine::LogError("Why it is come twice.");
        return;
    }
    _isJoinedRoomDataSended = true;
    engine::Log("Send joined room data.");
    EventManager::Send(EventNewPlayerDataUpdate::Create());
    if (_pingChecking.Running()) StopRoutine(_pingChecking);
    _pingChecking = StartRoutine(PingChecking());
    if (_networkHandler) _networkHandler->PlayerJoinedRoom();
}

void GameNetworkManager::DataGatheringCompleted() {
    if (_networkHandler) _networkHandler->PlayerJoinedRoom();
}

void GameNetworkManager::RequestPlayerStats() {
    if (_networkHandler) _networkHandler->RequestPlayerStats();
}

void GameNetworkManager::DistributePlayerStats(int32_t playerID) {
    if (!IsMaster() || playerID == LocalPlayerID() || !_networkHandler) return;
    PlayerStatManager* manager = Stats();
    if (!manager) return;
    manager->RefreshSerializedStatArray();
    _networkHandler->DistributePlayerStats(playerID, manager->SerializedPlayerStatArray);
}

engine::Routine GameNetworkManager::PingChecking() {
    while (true) {
        const int32_t interval = _networkManagerSettings ? _networkManagerSettings->PingSendInterval
                                                         : NetworkManagerSettings::kDefaultPingSendInterval;
        co_await engine::WaitForSeconds(static_cast<float>(std::max(interval, 1)));
        DistributePing();
    }
}

engine::Routine GameNetworkManager::WaitForActivation() {
    co_await engine::WaitForEndOfFrame();
    ClearSync();
    SetSyncValue("C4", false);
    StartSync();
    co_await engine::WaitForSeconds(MemberData().DelayAfterMapOpened());
    ChangeRoomActivation(true);
}

void GameNetworkManager::UpdatePlayerStates() {
    if (_networkHandler) _networkHandler->UpdatePlayerStates(NetworkPlayerList());
}

// --- Avatars and spawning ---

void GameNetworkManager::RequestSpawn() {
    if (_networkHandler) _networkHandler->RequestSpawn();
}

engine::GameObject* GameNetworkManager::InstantiatePlayerInNetwork(const glm::vec3& position,
                                                                   const glm::quat& rotation) {
    return _networkHandler ? _networkHandler->InstantiatePlayerInNetwork(position, rotation) : nullptr;
}

void GameNetworkManager::SetPlayerNetworkSettings(engine::GameObject* target, int32_t viewID, int32_t playerId) {
    if (_networkHandler) _networkHandler->SetPlayerNetworkSettings(target, viewID, playerId);
}

void GameNetworkManager::DestroyInNetwork(engine::GameObject* target) {
    if (_networkHandler) _networkHandler->DestroyInNetwork(target);
}

void GameNetworkManager::TryRespawnLocalPlayer(const glm::vec3& position, const glm::quat& rotation) {
    PlayerNetwork* local = LocalPlayer();
    if (!local) {
        InstantiatePlayerInNetwork(position, rotation);
        return;
    }
    local->GetTransform()->SetPosition(position);
    if (FPSMouseLook* look = local->GetComponentInChildren<FPSMouseLook>(true)) look->ResetAxis(rotation);
    if (local->GetGameObject()->ActiveInHierarchy()) SpawnOperations(*local);
}

// --- Messages ---

void GameNetworkManager::ChangeGameState(GameStates state) {
    if (_networkHandler) _networkHandler->ChangeGameState(state);
}

void GameNetworkManager::ForceTeamChange(int32_t playerID, PlayerTeam team) {
    if (_networkHandler) _networkHandler->ForceTeamChange(playerID, team);
}

void GameNetworkManager::ChangePlayerSight(int32_t playerId, bool activation, bool isFreeForAll) {
    if (_networkHandler) _networkHandler->ChangePlayerSight(playerId, activation, isFreeForAll);
}

void GameNetworkManager::PickupWeapon(int64_t weaponUniqueId) {
    if (_networkHandler) _networkHandler->PickupWeapon(weaponUniqueId);
}

void GameNetworkManager::RemoveDroppedWeapon(int64_t weaponUniqueId) {
    if (_networkHandler) _networkHandler->RemoveDroppedWeapon(weaponUniqueId);
}

void GameNetworkManager::BoughtWeapon(uint8_t weaponID, int32_t weaponInstanceId) {
    if (_networkHandler) {
        _networkHandler->BoughtWeapon(weaponID, weaponInstanceId);
        return;
    }
    if (!m_handler) return;
    m_handler->Send(PlayerNetworkCall{LocalPlayerID(), "RPC_BoughtWeapon", RpcTarget::Others,
                                      {weaponID, weaponInstanceId}});
}

void GameNetworkManager::SendChatMessage(const std::string& text, MessageTypes type) {
    if (_networkHandler) _networkHandler->SendChatMessage(text, static_cast<uint8_t>(type));
}

void GameNetworkManager::DistributePing() {
    if (_networkHandler) _networkHandler->DistributePing();
}

void GameNetworkManager::ChangeRoomActivation(bool activation) {
    if (_networkHandler && IsMaster()) _networkHandler->ChangeRoomActivation(activation);
}

void GameNetworkManager::OnBombPlanted() {
    PlayerNetwork* local = LocalPlayer();
    if (!local || !_networkHandlerDefuse) return;
    engine::Log("on bomb planted");
    _networkHandlerDefuse->OnBombPlanted(local->GetTransform()->Position() + glm::vec3(0.0f, 1.0f, 0.0f));
}

void GameNetworkManager::OnBombDefused() {
    if (_networkHandlerDefuse) _networkHandlerDefuse->OnBombDefused();
}

void GameNetworkManager::OnBombExploded() {
    if (_networkHandlerDefuse) _networkHandlerDefuse->OnBombExploded();
}

void GameNetworkManager::FreezeStart(float referenceFreezeTime) {
    if (_networkHandler) _networkHandler->FreezeStart(referenceFreezeTime);
}

void GameNetworkManager::SetBombOwner(int32_t playerId) {
    if (_networkHandlerDefuse) _networkHandlerDefuse->SetBombOwner(playerId);
}

void GameNetworkManager::DistributeDefuseInfo(int32_t playerID, bool bombPlanted,
                                              const std::vector<float>& defuseInfo) {
    if (_networkHandlerDefuse) _networkHandlerDefuse->DistributeDefuseInfo(playerID, bombPlanted, defuseInfo);
}

void GameNetworkManager::ReceivedBackendDataForNewPlayer(int32_t playerId) {
    if (_networkHandler) _networkHandler->ReceivedBackendDataForNewPlayer(playerId);
}

void GameNetworkManager::EndRound(PlayerTeam winner) {
    if (!IsMaster() || winner == PlayerTeam::None) return;
    if (GameModeBase* mode = CurrentGameMode()) mode->DeclareRoundWinner(winner);
}

// --- Leaving ---

void GameNetworkManager::LeaveRoom() {
    StopPingChecking();
    if (_networkHandler) _networkHandler->LeaveRoom();
}

void GameNetworkManager::Disconnect() {
    if (_networkHandler) _networkHandler->Disconnect();
}

void GameNetworkManager::StopPingChecking() {
    if (_pingChecking.Running()) StopRoutine(_pingChecking);
}

// --- Bus ---

void GameNetworkManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    if (data.PlayerID() != LocalPlayerID()) return;
    _localPlayerTeam = static_cast<int32_t>(data.TargetTeam());
    // Name tags follow the local team.
    for (const auto& player : _allPlayerList) {
        if (PlayerNetwork* avatar = player.Get()) avatar->LocalPlayerChangeTeam(_localPlayerTeam);
    }
    if (_networkHandler) _networkHandler->OnPlayerJoinTeam(message);
}

// --- Receivers ---

void GameNetworkManager::Receiver_InstantiatePlayerInNetwork(int32_t playerId, int32_t viewId,
                                                             const glm::vec3& position, const glm::quat& rotation) {
    GameModeBase* mode = CurrentGameMode();
    SpawnManagerBase* spawns = mode ? mode->SpawnManager().get() : nullptr;
    if (!spawns) {
        DroppedCallLog::Log("No spawn manager for the avatar of player " + std::to_string(playerId));
        return;
    }
    spawns->AddPlayerSpawnBuffer(PlayerSpawnBuffer{playerId, viewId, position, rotation});
}

void GameNetworkManager::Receiver_OnPlayerConnected(const NetworkPlayer& networkPlayer) {
    MemberData().AddNetworkPlayer(std::make_shared<NetworkPlayer>(networkPlayer));
}

void GameNetworkManager::Receiver_PlayerCollectedRoomData(const NetworkPlayer& networkPlayer) {
    MemberData().AddNetworkPlayer(std::make_shared<NetworkPlayer>(networkPlayer));
    UpdatePlayerStates();
}

void GameNetworkManager::Receiver_RequestPlayerStats(int32_t playerId) {
    DistributePlayerStats(playerId);
    EventManager::Send(EventRequestPlayerStats::Create(playerId));
}

void GameNetworkManager::Receiver_UpdatePlayerStatForNewPlayer(
    const std::vector<std::vector<uint8_t>>& serializedData) {
    // Answers to the repeated requests: only the first counts.
    if (_statUpdateCompleted) return;
    PlayerStatManager* manager = Stats();
    // A snapshot the records refuse does not count as the first; the next answer may.
    if (manager && !manager->ApplyPlayerStatsSnapshot(serializedData)) return;
    _statUpdateCompleted = true;
    PlayerJoinedRoom();
}

void GameNetworkManager::Receiver_OnPlayerJoinedRoom(const NetworkPlayer& networkPlayer) {
    const int32_t id = networkPlayer.PlayerID();
    if (id != LocalPlayerID()) {
        if (PlayerNetwork* local = LocalPlayer()) SendViewTo(*local, id);
    } else {
        EventManager::Send(EventScreenChange::Create(GameSettings::PlayingMapName().value_or("")));
        if (IsMaster()) StartRoutine(WaitForActivation());
        StopBackendSafeCheck();
    }
    if (NetworkPlayer* record = FindNetworkPlayer(id)) record->DataCompleted = true;
    EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(id)));
    UpdatePlayerStates();
}

void GameNetworkManager::Reciever_OnPlayerDisconnected(const NetworkPlayer& networkPlayer) {
    const int32_t id = networkPlayer.PlayerID();
    PlayerStatManager* manager = Stats();
    const PlayerStats* record = manager ? manager->TryFind(id) : nullptr;
    _playerDisconnectedData =
        record ? PlayerDisconnectedData(record->Name, id, record->PlayerTeamValue(), record->IsDead(),
                                        networkPlayer.BackendId())
               : PlayerDisconnectedData("Player", id, PlayerTeam::None, false, networkPlayer.BackendId());
    EventManager::Send(EventPlayerDisconnect::Create(_playerDisconnectedData));
    if (IsNetworkPlayerExist(id)) UpdatePlayerStates();
    MemberData().RemoveNetworkPlayer(networkPlayer);
    AllTransformList.erase(id);
}

void GameNetworkManager::Reciever_UpdatePingTargetPlayer(int32_t playerId, int16_t playerPing) {
    if (!_isDataUpdated) return;
    PlayerStatManager* manager = Stats();
    if (PlayerStats* record = manager ? manager->TryFind(playerId) : nullptr) record->ChangePing(playerPing);
}

void GameNetworkManager::Reciever_OnPlayerChangeTeam(int32_t playerId, uint8_t team) {
    if (!_isDataUpdated) return;
    _playerJoinTeamData = PlayerJoinTeamData(playerId, static_cast<int32_t>(team));
    EventManager::Send(EventPlayerJoinTeam::Create(_playerJoinTeamData));
}

void GameNetworkManager::Reciever_OnRoundEnd(PlayerTeam winner) {
    if (winner == PlayerTeam::None) return;
    if (GameModeBase* mode = CurrentGameMode()) mode->DeclareRoundWinner(winner);
}

void GameNetworkManager::Receiver_ForceTeamChange(int32_t playerTeam) {
    if (!_isDataUpdated) return;
    if (RoomController* room = RoomController::TryInstance()) room->JoinedTeam(playerTeam);
}

void GameNetworkManager::Receiver_RequestSpawnPoint(int32_t playerId) {
    SpawnManager* spawns = SpawnManager::TryInstance();
    PlayerStatManager* manager = Stats();
    PlayerStats* record = manager ? manager->TryFind(playerId) : nullptr;
    const GameModeBase* mode = CurrentGameMode();
    SpawnPoint* point = nullptr;
    if (spawns && record) {
        point = mode && mode->Type() == GameModeTypes::DEFUSE ? spawns->GetTeamSpawnPoint(*record)
                                                              : spawns->GetSharedSpawnPoint(record->PlayerTeamValue());
    }
    if (!point || !point->PointTransform) {
        // Unanswered, the request is forgotten, so the member's next retry is heard.
        DroppedCallLog::Log("No spawn point for player " + std::to_string(playerId));
        if (m_adapter) m_adapter->EndSpawnRequest(playerId);
        return;
    }
    const glm::vec3 position = point->PointTransform->Position();
    const glm::quat rotation = point->PointTransform->Rotation();
    if (PlayerNetwork* avatar = FindPlayerByActorID(playerId)) {
        avatar->GetTransform()->SetPosition(position);
        avatar->GetTransform()->SetRotation(rotation);
    }
    if (_networkHandler) _networkHandler->ResultSpawn(playerId, point->ID);
}

void GameNetworkManager::Receiver_ResultSpawnPoint(int32_t playerId, uint8_t spawnPointId) {
    SpawnManager* spawns = SpawnManager::TryInstance();
    SpawnPoint* point = spawns ? spawns->GetSpawnPointByID(spawnPointId) : nullptr;
    if (!point) return;
    // Every member blocks the point for a second, so a master that takes over mid-spawn does not
    // hand it out again at once.
    engine::Transform* transform = point->GetTransform();
    if (!transform || playerId != LocalPlayerID()) return;
    TryRespawnLocalPlayer(transform->Position(), transform->Rotation());
}

void GameNetworkManager::Receiver_OnLeftRoom() {
    if (RoomController* room = RoomController::TryInstance()) room->DoLeftRoomJob();
}

void GameNetworkManager::Receiver_PickupWeapon(int64_t uniqueWeaponId, int32_t obtainerId) {
    if (!_isDataUpdated) return;
    // The pick-up manager is not in the match scene yet: what it would apply is only logged.
    engine::Log("Weapon " + std::to_string(uniqueWeaponId) + " picked up by player " + std::to_string(obtainerId));
}

void GameNetworkManager::Receiver_RemoveDroppedWeapon(int64_t weaponUniqueId) {
    if (!_isDataUpdated) return;
    if (PlayerStatManager* manager = Stats()) manager->RemoveDroppedWeapon(weaponUniqueId);
}

void GameNetworkManager::Receiver_BoughtWeapon(uint8_t weaponId, int32_t weaponInstanceId, int32_t obtainerId) {
    if (!_isDataUpdated) return;
    PlayerStatManager* manager = Stats();
    PlayerStats* record = manager ? manager->TryFind(obtainerId) : nullptr;
    if (record && IsNetworkPlayerExist(obtainerId)) record->Inventory().BoughtWeapon(weaponId, weaponInstanceId);
}

void GameNetworkManager::Receiver_ChangeGameState(GameStates targetGameState) {
    if (!_isDataUpdated) return;
    if (GameModeBase* mode = CurrentGameMode()) mode->ApplyGameStateChanges(targetGameState);
}

void GameNetworkManager::Receiver_SendChatMessage(const std::string& text, int32_t id, MessageTypes messageType) {
    PlayerStatManager* manager = Stats();
    const PlayerStats* record = manager ? manager->TryFind(id) : nullptr;
    const PlayerTeam team = record ? record->PlayerTeamValue() : PlayerTeam::None;
    EventManager::Send(EventChatMessageSend::Create(MessageInfo(team, record ? record->Name : "", text), messageType));
}

void GameNetworkManager::Receiver_ChangeSight(int32_t playerId, bool activation, int32_t senderId) {
    if (!_isDataUpdated) return;
    PlayerStatManager* manager = Stats();
    const PlayerStats* seen = manager ? manager->TryFind(playerId) : nullptr;
    if (!seen) return;
    const GameModeBase* mode = CurrentGameMode();
    const bool freeForAll = mode && mode->Type() == GameModeTypes::FFA;
    if (!freeForAll && static_cast<int32_t>(seen->PlayerTeamValue()) == LocalPlayerTeam()) return;
    // The minimap is not in the match scene yet; its sighting change has nowhere to go.
    (void)activation;
    (void)senderId;
}

void GameNetworkManager::Receiver_OnBombPlanted(int32_t /*playerID*/, const glm::vec3& position) {
    C4_PlantPoint = position;
    if (GameModeBase* mode = CurrentGameMode()) mode->MoveToGameState(GameStates::BombPlanted, 0.1f, false);
}

void GameNetworkManager::Receiver_OnBombDefused(int32_t playerID) {
    C4_DefuserPlayerId = playerID;
    if (GameModeBase* mode = CurrentGameMode()) mode->MoveToGameState(GameStates::BombDefused, 0.0f, false);
}

void GameNetworkManager::Receiver_OnBombExploded() { EventManager::Send(EventBombExploded::Create()); }

void GameNetworkManager::Receiver_SetBombOwner(int32_t playerId) {
    GameSettings::SetC4_Owner(playerId);
    if (playerId != LocalPlayerID()) return;
    PlayerStatManager* manager = Stats();
    if (PlayerStats* local = manager ? manager->TryFind(playerId) : nullptr) {
        local->Inventory().BoughtWeapon(kBombWeaponId, -1);
    }
}

// --- The avatar-style handler ---

void GameNetworkManager::SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler) {
    m_handler = std::move(handler);
    if (m_handler) {
        m_handler->SetReceiver([](const PlayerNetworkCall& call) {
            if (GameNetworkManager* session = GameNetworkManager::TryInstance()) session->ReceiveCall(call);
        });
    }
}

void GameNetworkManager::ReceiveCall(const PlayerNetworkCall& call) {
    if (call.Method != "RPC_BoughtWeapon") {
        DroppedCallLog::Log("Dropped unknown remote call " + call.Method + " from player " +
                            std::to_string(call.SenderID));
        return;
    }
    const auto* weaponID = call.Arguments.size() == 2 ? std::get_if<uint8_t>(&call.Arguments[0]) : nullptr;
    const auto* instanceId = call.Arguments.size() == 2 ? std::get_if<int32_t>(&call.Arguments[1]) : nullptr;
    if (!weaponID || !instanceId) {
        DroppedCallLog::Log("Dropped remote call RPC_BoughtWeapon from player " + std::to_string(call.SenderID) +
                            ": unexpected arguments");
        return;
    }
    PlayerStatManager* manager = Stats();
    PlayerStats* record = manager ? manager->TryFind(call.SenderID) : nullptr;
    if (record) record->Inventory().BoughtWeapon(*weaponID, *instanceId);
}

// --- Calls into the match parts that are still being built ---

void GameNetworkManager::SpawnOperations(PlayerNetwork& /*local*/) {
    if (SpawnManager* spawns = SpawnManager::TryInstance()) spawns->PlayerSpawnOperations(false);
}

void GameNetworkManager::SendViewTo(PlayerNetwork& local, int32_t newcomer) { local.SendViewUpdateForNewPlayer(newcomer); }

void GameNetworkManager::StopBackendSafeCheck() {
    if (BackendGameManager* bridge = BackendGameManager::Instance()) bridge->StopSafeCheck();
}
