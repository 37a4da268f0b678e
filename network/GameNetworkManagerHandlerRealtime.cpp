#include "network/GameNetworkManagerHandlerRealtime.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "backend/BackendGameManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventMasterChange.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "network/PlayerNetwork.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"

using Target = realtime::RpcTarget;
using realtime::Value;

namespace {

std::string SenderText(const realtime::RemoteCall& call) { return std::to_string(call.SenderId); }

void Drop(const realtime::RemoteCall& call, const std::string& reason) {
    DroppedCallLog::Log("Dropped remote call " + call.Name + " from player " + SenderText(call) + ": " + reason);
}

// The call's arguments when they are exactly these types, in this order.
template <class... T, std::size_t... I>
std::optional<std::tuple<T...>> ArgsAt(const realtime::RemoteCall& call, std::index_sequence<I...>) {
    if (call.Args.size() != sizeof...(T)) return std::nullopt;
    if (!(std::holds_alternative<T>(call.Args[I]) && ...)) return std::nullopt;
    return std::tuple<T...>{std::get<T>(call.Args[I])...};
}

template <class... T>
std::optional<std::tuple<T...>> ArgsOf(const realtime::RemoteCall& call) {
    return ArgsAt<T...>(call, std::index_sequence_for<T...>{});
}

// Calls whose effect is the master's to decide; anybody else's copy is forged.
bool IsMasterOnly(const std::string& name) {
    static constexpr const char* kNames[] = {
        "RPC_RoundEnd",        "RPC_FreezeStart",   "RPC_SetPlayerPosition",   "RPC_RemoveDroppedWeapon",
        "RPC_ChangeGameState", "RPC_SetBombOwner",  "RPC_OnBombExploded",      "RPC_ForceTeamChange",
        "RPC_DistributeDefuseInfo", "RPC_UpdatePlayerStatsForNewPlayer"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

// A table entry that must be set: an empty one is logged with the call's and the entry's names.
template <class Fn, class... A>
void InvokeLogged(const Fn& entry, const std::string& call, const char* entryName, A&&... args) {
    if (!entry) {
        engine::LogError("Error in " + call + ". " + entryName + " is null.");
        return;
    }
    entry(std::forward<A>(args)...);
}

}  // namespace

GameNetworkManagerHandlerRealtime::GameNetworkManagerHandlerRealtime() = default;
GameNetworkManagerHandlerRealtime::~GameNetworkManagerHandlerRealtime() = default;

realtime::IRoomClient* GameNetworkManagerHandlerRealtime::Client() const { return realtime::IRoomClient::Current(); }

void GameNetworkManagerHandlerRealtime::Setup() {
    if (m_registeredClient) return;
    realtime::IRoomClient* client = Client();
    if (!client) {
        engine::LogError("The in-match session has no room client.");
        return;
    }
    m_registeredClient = client;
    client->AddCallbacks(this);
    client->RegisterView(kViewId, this);
    NetworkLobbySettingsForJson& data = GameNetworkManager::MemberListRecord();
    for (const realtime::RoomMember& member : client->Members()) {
        data.AddNetworkPlayer(std::make_shared<NetworkPlayer>(MakeRecord(member)));
    }
    if (Settings<NetworkLobbySettings>::IsLoaded()) client->SetStreamRate(data.RealtimeSendRateOnSerialize());
}

void GameNetworkManagerHandlerRealtime::OnDestroy() {
    // A client that was removed from the world first is not reached again.
    if (m_registeredClient && Client() == m_registeredClient) {
        m_registeredClient->UnregisterView(kViewId);
        m_registeredClient->RemoveCallbacks(this);
    }
    m_registeredClient = nullptr;
}

NetworkPlayer GameNetworkManagerHandlerRealtime::MakeRecord(const realtime::RoomMember& member) const {
    const realtime::IRoomClient* client = Client();
    std::string backendId;
    if (auto it = member.Props.find("PlayfabId"); it != member.Props.end()) {
        if (const auto* text = std::get_if<std::string>(&it->second)) backendId = *text;
    }
    const bool isMine = client && member.Id == client->LocalMemberId();
    const bool isMaster = client && member.Id == client->MasterId();
    return NetworkPlayer(isMine, isMaster, static_cast<int16_t>(member.Id), std::move(backendId), 0);
}

NetworkPlayer GameNetworkManagerHandlerRealtime::MakeRecord(int32_t memberId) const {
    const realtime::IRoomClient* client = Client();
    if (const realtime::RoomMember* member = client ? client->FindMember(memberId) : nullptr) return MakeRecord(*member);
    realtime::RoomMember gone;
    gone.Id = memberId;
    return MakeRecord(gone);
}

void GameNetworkManagerHandlerRealtime::Send(const std::string& name, Target target, std::vector<Value> args,
                                             int32_t memberId) {
    realtime::IRoomClient* client = Client();
    if (!client || !client->InRoom()) {
        DroppedCallLog::Log("Not sent " + name + ": not in a room");
        return;
    }
    client->SendCall(kViewId, name, target, std::move(args), memberId);
}

// --- Accessors ---

int32_t GameNetworkManagerHandlerRealtime::RoomMaxPlayerCount() const {
    const realtime::IRoomClient* client = Client();
    return client && client->InRoom() ? client->Options().MaxPlayers : 0;
}

std::string GameNetworkManagerHandlerRealtime::RoomName() const {
    const realtime::IRoomClient* client = Client();
    return client && client->InRoom() ? client->RoomName() : std::string();
}

int32_t GameNetworkManagerHandlerRealtime::LocalPlayerID() const {
    const realtime::IRoomClient* client = Client();
    return client ? client->LocalMemberId() : 0;
}

bool GameNetworkManagerHandlerRealtime::IsMaster() const {
    const realtime::IRoomClient* client = Client();
    return client && client->IsMaster();
}

bool GameNetworkManagerHandlerRealtime::InRoom() const {
    const realtime::IRoomClient* client = Client();
    return client && client->InRoom();
}

bool GameNetworkManagerHandlerRealtime::IsMessageQueueRunning() const {
    const realtime::IRoomClient* client = Client();
    return client && client->IsMessageQueueRunning();
}

void GameNetworkManagerHandlerRealtime::SetIsMessageQueueRunning(bool value) {
    if (realtime::IRoomClient* client = Client()) client->SetMessageQueueRunning(value);
}

int32_t GameNetworkManagerHandlerRealtime::Ping() const {
    const realtime::IRoomClient* client = Client();
    if (!client) return 0;
    if (client->OfflineMode()) return engine::World::Get().GetRandom().Range(50, 160);
    return client->RoundTripTime();
}

double GameNetworkManagerHandlerRealtime::Time() const {
    const realtime::IRoomClient* client = Client();
    return client ? client->Time() : 0.0;
}

void GameNetworkManagerHandlerRealtime::Disconnect() {
    if (realtime::IRoomClient* client = Client()) client->Disconnect();
}

void GameNetworkManagerHandlerRealtime::LeaveRoom() {
    // The service keeps no inactive members, so a plain leave.
    if (realtime::IRoomClient* client = Client(); client && client->InRoom()) client->LeaveRoom();
}

void GameNetworkManagerHandlerRealtime::DestroyInNetwork(engine::GameObject* target) {
    if (target) engine::Destroy(target);
}

void GameNetworkManagerHandlerRealtime::ChangeRoomActivation(bool activation) {
    realtime::IRoomClient* client = Client();
    if (!client || !client->InRoom()) return;
    const realtime::RoomOptions& options = client->Options();
    if (options.IsOpen == activation && options.IsVisible == activation) return;
    client->SetRoomOpenAndVisible(activation, activation);
}

// --- Room state values ---

Value GameNetworkManagerHandlerRealtime::GetSyncValue(const std::string& key) const {
    const realtime::IRoomClient* client = Client();
    return client ? RoomSyncValues::GetSyncValue(*client, key) : RoomSyncValues::DefaultOf(key);
}

void GameNetworkManagerHandlerRealtime::SetSyncValue(const std::string& key, Value value) {
    _roomProperties.SetSyncValue(key, std::move(value));
}

void GameNetworkManagerHandlerRealtime::StartSync() {
    realtime::IRoomClient* client = Client();
    if (!client || !client->InRoom()) {
        DroppedCallLog::Log("Room state values not written: not in a room");
        return;
    }
    _roomProperties.StartSync(*client);
}

// --- Calls out ---

engine::GameObject* GameNetworkManagerHandlerRealtime::InstantiatePlayerInNetwork(const glm::vec3& position,
                                                                                  const glm::quat& rotation) {
    realtime::IRoomClient* client = Client();
    if (!client || !client->InRoom()) return nullptr;
    const int32_t viewId = client->AllocateViewId();
    // The server keeps one announcement per member, the latest.
    client->RemoveKeptCalls();
    Send("RPC_InstantiatePlayerInNetwork", Target::AllBuffered, {viewId, position, rotation});
    return nullptr;
}

void GameNetworkManagerHandlerRealtime::SetPlayerNetworkSettings(engine::GameObject* player, int32_t viewId,
                                                                 int32_t playerId) {
    if (!player) return;
    realtime::IRoomClient* client = Client();
    if (!client || !client->FindMember(playerId)) {
        engine::DestroyImmediate(player);
        return;
    }
    PlayerNetwork* avatar = player->GetComponent<PlayerNetwork>();
    if (!avatar) return;
    // The avatar's own view: its calls and its stream.
    auto* adapter = player->GetComponent<PlayerNetworkHandlerRealtime>();
    if (!adapter) adapter = player->AddComponent<PlayerNetworkHandlerRealtime>();
    adapter->SetViewId(viewId);
    avatar->Init(playerId, playerId == client->LocalMemberId());
}

void GameNetworkManagerHandlerRealtime::PlayerCollectedRoomData() {
    Send("RPC_PlayerCollectedRoomData", Target::OthersBuffered, {});
}

void GameNetworkManagerHandlerRealtime::PlayerJoinedRoom() { Send("RPC_PlayerJoinRoom", Target::All, {}); }

void GameNetworkManagerHandlerRealtime::RequestPlayerStats() {
    if (realtime::IRoomClient* client = Client(); client && client->InRoom()) client->RemoveKeptCalls();
    Send("RPC_RequestPlayerStats", Target::Others, {});
}

void GameNetworkManagerHandlerRealtime::DistributePlayerStats(int32_t playerID,
                                                              const std::vector<std::vector<uint8_t>>& serializedData) {
    if (!IsMaster()) return;
    Send("RPC_UpdatePlayerStatsForNewPlayer", Target::Member, {serializedData, int32_t{5}}, playerID);
}

void GameNetworkManagerHandlerRealtime::RoundEnd(PlayerTeam winnerTeam) {
    Send("RPC_RoundEnd", Target::Others, {static_cast<int32_t>(winnerTeam)});
}

void GameNetworkManagerHandlerRealtime::ForceTeamChange(int32_t playerID, PlayerTeam playerTeam) {
    Send("RPC_ForceTeamChange", Target::Member, {static_cast<int32_t>(playerTeam)}, playerID);
}

void GameNetworkManagerHandlerRealtime::ChangePlayerSight(int32_t playerID, bool activation, bool isFreeForAll) {
    if (isFreeForAll) return;
    Send("RPC_ChangeSight", Target::All, {playerID, activation});
}

void GameNetworkManagerHandlerRealtime::RequestSpawn() {
    // The room client sends what it is given at once, so there is nothing to flush.
    Send("RPC_RequestSpawnPoint", Target::MasterClient, {});
}

void GameNetworkManagerHandlerRealtime::ResultSpawn(int32_t playerID, uint8_t spawnPointID) {
    Send("RPC_SetPlayerPosition", Target::AllViaServer, {playerID, spawnPointID});
}

void GameNetworkManagerHandlerRealtime::ReceivedBackendDataForNewPlayer(int32_t playerId) {
    Send("RPC_ReceivedPlayfabDataForNewPlayer", Target::Member, {}, playerId);
}

void GameNetworkManagerHandlerRealtime::ChangeGameState(GameStates targetGameState) {
    Send("RPC_ChangeGameState", Target::AllViaServer, {static_cast<int32_t>(targetGameState)});
}

void GameNetworkManagerHandlerRealtime::SendChatMessage(const std::string& text, uint8_t messageType) {
    Send("RPC_SendChatMessage", Target::All, {text, messageType});
}

void GameNetworkManagerHandlerRealtime::DistributePing() {
    // Cut to 16 bits as the wire carries it.
    Send("RPC_UpdatePingTargetPlayer", Target::All, {static_cast<int16_t>(static_cast<uint16_t>(Ping()))});
}

void GameNetworkManagerHandlerRealtime::OnPlayerJoinTeam(const EventPlayerJoinTeam& eventData) {
    const auto team = static_cast<uint8_t>(eventData.PlayerJoinTeamData().TargetTeam());
    realtime::IRoomClient* client = Client();
    if (!client || !client->InRoom()) return;
    client->SetLocalMemberProperties({{"PlayerTeam", team}});
    Send("RPC_ChangePlayerTeam", Target::Others, {team});
}

void GameNetworkManagerHandlerRealtime::FreezeStart(float referenceFreezeTime) {
    if (!IsMaster()) return;
    Send("RPC_FreezeStart", Target::AllViaServer, {referenceFreezeTime});
}

void GameNetworkManagerHandlerRealtime::PickupWeapon(int64_t weaponUniqueId) {
    Send("RPC_PickupWeapon", Target::AllViaServer, {weaponUniqueId});
}

void GameNetworkManagerHandlerRealtime::RemoveDroppedWeapon(int64_t weaponUniqueId) {
    Send("RPC_RemoveDroppedWeapon", Target::AllViaServer, {weaponUniqueId});
}

void GameNetworkManagerHandlerRealtime::BoughtWeapon(uint8_t weaponID, int32_t InstanceId) {
    Send("RPC_BoughtWeapon", Target::Others, {weaponID, InstanceId});
}

void GameNetworkManagerHandlerRealtime::OnBombPlanted(const glm::vec3& position) {
    Send("RPC_OnBombPlanted", Target::All, {position});
}

void GameNetworkManagerHandlerRealtime::OnBombDefused() {
    Send("RPC_OnBombDefused", Target::All, {LocalPlayerID()});
}

void GameNetworkManagerHandlerRealtime::SetBombOwner(int32_t playerId) {
    Send("RPC_SetBombOwner", Target::AllViaServer, {playerId});
}

void GameNetworkManagerHandlerRealtime::OnBombExploded() {
    if (!IsMaster()) return;
    Send("RPC_OnBombExploded", Target::AllViaServer, {});
}

void GameNetworkManagerHandlerRealtime::DistributeDefuseInfo(int32_t playerID, bool bombPlanted,
                                                             const std::vector<float>& defuseInfo) {
    if (!IsMaster()) return;
    Send("RPC_DistributeDefuseInfo", Target::Member, {bombPlanted, defuseInfo}, playerID);
}

// --- Room callbacks ---

void GameNetworkManagerHandlerRealtime::OnLeftRoom() { NetworkManagerDelegate::Invoke(m_listeners.LeftRoom); }

void GameNetworkManagerHandlerRealtime::OnMasterClientSwitched(const realtime::RoomMember& newMaster) {
    const Value granted = GetSyncValue("gerg");
    const bool alreadyGranted = std::holds_alternative<bool>(granted) && std::get<bool>(granted);
    if (!alreadyGranted && GameSettings::CurrentGameState() == GameStates::GameEnd &&
        newMaster.Id == LocalPlayerID()) {
        // The old master left before it handed the results out.
        if (BackendGameManager* backend = BackendGameManager::Instance()) {
            backend->DistributeMatchRewards(false);
            backend->DistributePlayerStatistics(false);
        }
        ClearSync();
        SetSyncValue("gerg", true);
        StartSync();
    }
    GameNetworkManager* session = GameNetworkManager::TryInstance();
    EventManager::Send(EventMasterChange::Create(session ? session->FindNetworkPlayer(newMaster.Id) : nullptr));
}

void GameNetworkManagerHandlerRealtime::OnPlayerEnteredRoom(const realtime::RoomMember& member) {
    InvokeLogged(m_listeners.OnPlayerConnected, "OnPlayerEnteredRoom", "OnPlayerConnected", MakeRecord(member));
}

void GameNetworkManagerHandlerRealtime::OnPlayerLeftRoom(const realtime::RoomMember& member) {
    InvokeLogged(m_listeners.OnPlayerDisconnected, "OnPlayerLeftRoom", "OnPlayerDisconnected", MakeRecord(member));
}

void GameNetworkManagerHandlerRealtime::OnRoomPropertiesUpdate(const realtime::PropertyBatch& /*changed*/) {
    NetworkManagerDelegate::Invoke(m_listeners.OnSyncValuesChange);
}

// --- Calls in ---

void GameNetworkManagerHandlerRealtime::OnRemoteCall(const realtime::RemoteCall& call) {
    if (IsMasterOnly(call.Name) && !call.SenderWasMaster) {
        Drop(call, "the sender is not the master");
        return;
    }
    Dispatch(call);
}

void GameNetworkManagerHandlerRealtime::Dispatch(const realtime::RemoteCall& call) {
    using namespace NetworkManagerDelegate;
    const std::string& name = call.Name;
    const int32_t sender = call.SenderId;
    const auto bad = [&] { Drop(call, "unexpected arguments"); };

    if (name == "RPC_InstantiatePlayerInNetwork") {
        const auto a = ArgsOf<int32_t, glm::vec3, glm::quat>(call);
        if (!a) return bad();
        Invoke(m_listeners.InstantiatePlayerInNetwork, sender, std::get<0>(*a), std::get<1>(*a), std::get<2>(*a));
    } else if (name == "RPC_PlayerCollectedRoomData") {
        if (!call.Args.empty()) return bad();
        InvokeLogged(m_listeners.OnPlayerCollectedRoomData, name, "OnPlayerCollectedRoomData", MakeRecord(sender));
    } else if (name == "RPC_ReceivedPlayfabDataForNewPlayer") {
        if (!call.Args.empty()) return bad();
        Invoke(m_listeners.ReceivedBackendDataForNewPlayer, sender);
    } else if (name == "RPC_RequestPlayerStats") {
        if (!call.Args.empty()) return bad();
        if (IsMaster()) Invoke(m_listeners.RequestPlayerStats, sender);
    } else if (name == "RPC_UpdatePlayerStatsForNewPlayer") {
        const auto a = ArgsOf<std::vector<realtime::Bytes>, int32_t>(call);
        if (!a) return bad();
        // Other code and log tools may rely on this line: keep it.
        engine::Log("x");
        InvokeLogged(m_listeners.UpdatePlayerStatForNewPlayer, name, "UpdatePlayerStatForNewPlayer", std::get<0>(*a));
    } else if (name == "RPC_PlayerJoinRoom") {
        if (!call.Args.empty()) return bad();
        InvokeLogged(m_listeners.OnPlayerJoinedRoom, name, "OnPlayerJoinedRoom", MakeRecord(sender));
    } else if (name == "RPC_UpdatePingTargetPlayer") {
        const auto a = ArgsOf<int16_t>(call);
        if (!a) return bad();
        InvokeLogged(m_listeners.UpdatePingTargetPlayer, name, "UpdatePingTargetPlayer", sender, std::get<0>(*a));
    } else if (name == "RPC_ChangePlayerTeam") {
        const auto a = ArgsOf<uint8_t>(call);
        if (!a) return bad();
        InvokeLogged(m_listeners.OnPlayerJoinTeam, name, "OnPlayerJoinTeam", sender, std::get<0>(*a));
    } else if (name == "RPC_RoundEnd") {
        const auto a = ArgsOf<int32_t>(call);
        if (!a) return bad();
        InvokeLogged(m_listeners.RoundEnd, name, "RoundEnd", static_cast<PlayerTeam>(std::get<0>(*a)));
    } else if (name == "RPC_FreezeStart") {
        const auto a = ArgsOf<float>(call);
        if (!a) return bad();
        Invoke(m_listeners.FreezeStart, std::get<0>(*a));
    } else if (name == "RPC_RequestSpawnPoint") {
        if (!call.Args.empty()) return bad();
        if (!IsMaster() || _requestSpawnPoints.count(sender)) return;
        _requestSpawnPoints[sender] = true;
        Invoke(m_listeners.RequestSpawnPoint, sender);
    } else if (name == "RPC_SetPlayerPosition") {
        const auto a = ArgsOf<int32_t, uint8_t>(call);
        if (!a) return bad();
        const int32_t playerId = std::get<0>(*a);
        Invoke(m_listeners.ResultSpawnPoint, playerId, std::get<1>(*a));
        // Whatever became of the point, the master must stop holding this member's request.
        if (playerId == LocalPlayerID()) Send("RPC_EndSpawnRequest", Target::MasterClient, {});
    } else if (name == "RPC_EndSpawnRequest") {
        if (!call.Args.empty()) return bad();
        _requestSpawnPoints.erase(sender);
    } else if (name == "RPC_PickupWeapon") {
        const auto a = ArgsOf<int64_t>(call);
        if (!a) return bad();
        Invoke(m_listeners.PickupWeapon, std::get<0>(*a), sender);
    } else if (name == "RPC_RemoveDroppedWeapon") {
        const auto a = ArgsOf<int64_t>(call);
        if (!a) return bad();
        Invoke(m_listeners.RemoveDroppedWeapon, std::get<0>(*a));
    } else if (name == "RPC_BoughtWeapon") {
        const auto a = ArgsOf<uint8_t, int32_t>(call);
        if (!a) return bad();
        Invoke(m_listeners.BoughtWeapon, std::get<0>(*a), std::get<1>(*a), sender);
    } else if (name == "RPC_ChangeGameState") {
        const auto a = ArgsOf<int32_t>(call);
        if (!a) return bad();
        Invoke(m_listeners.ChangeGameState, static_cast<GameStates>(std::get<0>(*a)));
    } else if (name == "RPC_SendChatMessage") {
        const auto a = ArgsOf<std::string, uint8_t>(call);
        if (!a) return bad();
        Invoke(m_listeners.SendChatMessage, std::get<0>(*a), sender, static_cast<MessageTypes>(std::get<1>(*a)));
    } else if (name == "RPC_ChangeSight") {
        const auto a = ArgsOf<int32_t, bool>(call);
        if (!a) return bad();
        Invoke(m_listeners.ChangeSight, std::get<0>(*a), std::get<1>(*a), sender);
    } else if (name == "RPC_OnBombPlanted") {
        const auto a = ArgsOf<glm::vec3>(call);
        if (!a) return bad();
        InvokeLogged(m_listenersDefuse.OnBombPlanted, name, "OnBombPlanted", sender, std::get<0>(*a));
    } else if (name == "RPC_OnBombDefused") {
        const auto a = ArgsOf<int32_t>(call);
        if (!a) return bad();
        if (std::get<0>(*a) != sender) return Drop(call, "the defuser is not the sender");
        InvokeLogged(m_listenersDefuse.OnBombDefused, name, "OnBombDefused", std::get<0>(*a));
    } else if (name == "RPC_SetBombOwner") {
        const auto a = ArgsOf<int32_t>(call);
        if (!a) return bad();
        Invoke(m_listenersDefuse.SetBombOwner, std::get<0>(*a));
    } else if (name == "RPC_OnBombExploded") {
        if (!call.Args.empty()) return bad();
        InvokeLogged(m_listenersDefuse.OnBombExploded, name, "OnBombExploded");
    } else if (name == "RPC_ForceTeamChange") {
        const auto a = ArgsOf<int32_t>(call);
        if (!a) return bad();
        InvokeLogged(m_listeners.ForceTeamChange, name, "ForceTeamChange", std::get<0>(*a));
    } else if (name == "RPC_DistributeDefuseInfo") {
        const auto a = ArgsOf<bool, std::vector<float>>(call);
        if (!a) return bad();
        Invoke(m_listenersDefuse.DistributeDefuseInfo, std::get<0>(*a), std::get<1>(*a));
    } else {
        DroppedCallLog::Log("Dropped unknown remote call " + name + " from player " + SenderText(call));
    }
}
