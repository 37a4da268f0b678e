/*
 * Carries a match session over the realtime room client. Outgoing game actions become named remote
 * calls through Send, and incoming ones go through OnRemoteCall, which finds the call's route in a
 * sorted table, checks sender and argument types, and hands the values to the listener tables.
 * Both directions share one contract: the name and the exact argument types sent must match the
 * receiving route, or the call is dropped there. Setup has to run first, because it registers this
 * object for room callbacks and for its view, and OnDestroy undoes that. The room client may be
 * absent at any moment, so methods fetch it afresh and fall back to a neutral value or do nothing.
 */
#include "network/GameNetworkManagerHandlerRealtime.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventMasterChange.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/MessageTypes.h"
#include "match/PlayerStatManager.h"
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

// Returns void so that OnRemoteCall and the route handlers can log and leave in one statement, as
// in "return Drop(...)".
void Drop(const realtime::RemoteCall& call, const std::string& reason) {
    DroppedCallLog::Log(call.SenderId, "Dropped remote call " + call.Name + " from player " + SenderText(call) + ": " + reason);
}

template <class... T, std::size_t... I>
bool ArgumentsAre(const std::vector<Value>& args, std::index_sequence<I...>) {
    // The size is compared first and && stops there, so args[I] is not read past the end. For
    // <int32_t, bool> and a single argument, 1 == 2 fails and args[1] is never touched.
    return args.size() == sizeof...(T) && (std::holds_alternative<T>(args[I]) && ...);
}

// Exactly these types, in this order.
template <class... T>
bool ArgumentsAre(const std::vector<Value>& args) {
    // Supplies the positions 0 to n-1 that pair each type with its argument. With no types the
    // fold is true by definition, so ArgumentsAre<> accepts just an empty list.
    return ArgumentsAre<T...>(args, std::index_sequence_for<T...>{});
}

// An argument that passed its route's check.
template <class T>
const T& Arg(const realtime::RemoteCall& call, std::size_t index) {
    // The index is not range-checked and std::get throws on another type, so a handler may ask
    // only for positions and types that its own route lists.
    return std::get<T>(call.Args[index]);
}

// A table entry that must be set: an empty one is logged with the call's and the entry's names.
template <class Fn, class... A>
void InvokeLogged(const Fn& entry, const std::string& call, const char* entryName, A&&... args) {
    // The log text names both the call and the entry because one helper serves room callbacks and
    // remote calls alike. A missing entry skips this call and nothing else.
    if (!entry) {
        engine::LogError("Error in " + call + ". " + entryName + " is null.");
        return;
    }
    entry(std::forward<A>(args)...);
}

}  // namespace

GameNetworkManagerHandlerRealtime::GameNetworkManagerHandlerRealtime() = default;
GameNetworkManagerHandlerRealtime::~GameNetworkManagerHandlerRealtime() = default;

// Looked up on each use instead of being remembered, so callers must test the result for null.
realtime::IRoomClient* GameNetworkManagerHandlerRealtime::Client() const { return realtime::IRoomClient::Current(); }

void GameNetworkManagerHandlerRealtime::Setup() {
    // A second Setup does nothing, which prevents double registration. The pointer is set only
    // once a client is found, so a Setup that failed for want of one can be called again.
    if (m_registeredClient) return;
    realtime::IRoomClient* client = Client();
    if (!client) {
        engine::LogError("The in-match session has no room client.");
        return;
    }
    m_registeredClient = client;
    client->AddCallbacks(this);
    // Both registrations are needed: the callbacks bring room events such as joins and leaves,
    // while the view id is the address that every Send here uses.
    client->RegisterView(kViewId, this);
    NetworkLobbySettingsForJson& data = GameNetworkManager::MemberListRecord();
    // Covers the members the client already lists at this point; a member who enters afterwards is
    // reported through OnPlayerEnteredRoom instead.
    for (const realtime::RoomMember& member : client->Members()) {
        data.AddNetworkPlayer(std::make_shared<NetworkPlayer>(MakeRecord(member)));
    }
    // Until the lobby settings are loaded there is no rate to apply, and the client's stream rate
    // is left as it is.
    if (Settings<NetworkLobbySettings>::IsLoaded()) client->SetStreamRate(data.RealtimeSendRateOnSerialize());
}

void GameNetworkManagerHandlerRealtime::OnDestroy() {
    // A client that was removed from the world first is not reached again.
    if (m_registeredClient && Client() == m_registeredClient) {
        m_registeredClient->UnregisterView(kViewId);
        m_registeredClient->RemoveCallbacks(this);
    }
    // Cleared even when the client is gone, so a repeated OnDestroy does nothing and a later Setup
    // can register again.
    m_registeredClient = nullptr;
}

// Builds the session's record of a member. "Mine" and "master" are worked out by comparing ids
// with the client at this moment, so the record is a snapshot and the master flag does not follow
// a later switch by itself.
NetworkPlayer GameNetworkManagerHandlerRealtime::MakeRecord(const realtime::RoomMember& member) const {
    const realtime::IRoomClient* client = Client();
    std::string backendId;
    if (auto it = member.Props.find("PlayfabId"); it != member.Props.end()) {
        // A property that is missing or holds something other than a string leaves the backend id
        // empty; get_if avoids the exception that std::get would throw.
        if (const auto* text = std::get_if<std::string>(&it->second)) backendId = *text;
    }
    const bool isMine = client && member.Id == client->LocalMemberId();
    const bool isMaster = client && member.Id == client->MasterId();
    return NetworkPlayer(isMine, isMaster, member.Id, std::move(backendId), 0);
}

// Serves the remote call handlers, which know their sender only by id.
NetworkPlayer GameNetworkManagerHandlerRealtime::MakeRecord(int32_t memberId) const {
    const realtime::IRoomClient* client = Client();
    if (const realtime::RoomMember* member = client ? client->FindMember(memberId) : nullptr) return MakeRecord(*member);
    // A member who can't be found still yields a record with the right id, but with no properties
    // and hence an empty backend id. Handlers can therefore always pass a record on.
    realtime::RoomMember gone;
    gone.Id = memberId;
    return MakeRecord(gone);
}

// The common way out for the session's calls. Outside a room the call is logged and lost, not
// queued. The types in args are what the receiver checks, so callers cast enums to the exact
// integer type of the route: an int32_t where a uint8_t is expected gets the call dropped. The
// memberId matters for Target::Member, where it names the one recipient.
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
    // Zero means "not in a room" here, so callers must not take it for a real limit.
    return client && client->InRoom() ? client->Options().MaxPlayers : 0;
}

std::string GameNetworkManagerHandlerRealtime::RoomName() const {
    const realtime::IRoomClient* client = Client();
    return client && client->InRoom() ? client->RoomName() : std::string();
}

int32_t GameNetworkManagerHandlerRealtime::LocalPlayerID() const {
    const realtime::IRoomClient* client = Client();
    // Falls back to 0 when there is no client.
    return client ? client->LocalMemberId() : 0;
}

std::string GameNetworkManagerHandlerRealtime::LocalPlayerName() const {
    const realtime::IRoomClient* client = Client();
    return client ? client->LocalMemberName() : std::string();
}

void GameNetworkManagerHandlerRealtime::SetLocalPlayerName(const std::string& value) {
    if (realtime::IRoomClient* client = Client()) client->SetLocalMemberName(value);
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
    // Offline mode yields a random figure in place of a measured round trip, so two calls in a row
    // can differ.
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
    // Skips the write only when both flags already have the wanted value. With open true, visible
    // false and activation true, the second comparison fails and both are written.
    if (options.IsOpen == activation && options.IsVisible == activation) return;
    client->SetRoomOpenAndVisible(activation, activation);
}

// --- Room state values ---

Value GameNetworkManagerHandlerRealtime::GetSyncValue(const std::string& key) const {
    const realtime::IRoomClient* client = Client();
    // Reads through the client and does not ask _roomProperties, so a value just passed to
    // SetSyncValue need not show up here yet. Without a client the key's default is returned.
    return client ? RoomSyncValues::GetSyncValue(*client, key) : RoomSyncValues::DefaultOf(key);
}

void GameNetworkManagerHandlerRealtime::SetSyncValue(const std::string& key, Value value) {
    // Hands the value to _roomProperties and sends nothing from here; StartSync is the step that
    // gives that object a client to write to. Set the values first, then call StartSync.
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
    // The sender picks the view id and sends it along, so all clients attach the avatar to the
    // same one.
    const int32_t viewId = client->AllocateViewId();
    // The server keeps one announcement per member, the latest.
    client->RemoveKeptCalls();
    // Has to follow the removal: sent before it, this buffered call would be among the kept calls
    // being removed. AllBuffered includes the sender, whose own avatar is thus announced through
    // the same route as everyone else's.
    Send("RPC_InstantiatePlayerInNetwork", Target::AllBuffered, {viewId, position, rotation});
    // There is no object to return yet: the InstantiatePlayerInNetwork listener is told when the
    // announcement arrives, and that holds for the local player too.
    return nullptr;
}

// Binds a created avatar object to its view and its player. It destroys the object itself when the
// player can't be found, so the caller must not go on using the pointer without checking.
void GameNetworkManagerHandlerRealtime::SetPlayerNetworkSettings(engine::GameObject* player, int32_t viewId,
                                                                 int32_t playerId) {
    if (!player) return;
    realtime::IRoomClient* client = Client();
    if (!client || !client->FindMember(playerId)) {
        // The player may have left between the announcement and this step; keeping the object
        // would leave an avatar without an owner.
        engine::DestroyImmediate(player);
        return;
    }
    PlayerNetwork* avatar = player->GetComponent<PlayerNetwork>();
    if (!avatar) return;
    // The avatar's own view: its calls and its stream.
    auto* adapter = player->GetComponent<PlayerNetworkHandlerRealtime>();
    // An adapter already on the object is reused, so that it does not end up with two.
    if (!adapter) adapter = player->AddComponent<PlayerNetworkHandlerRealtime>();
    // Set before Init, so that the avatar is initialised with its view id in place.
    adapter->SetViewId(viewId);
    avatar->Init(playerId, playerId == client->LocalMemberId());
}

void GameNetworkManagerHandlerRealtime::PlayerCollectedRoomData() {
    // Buffered, so members who join later receive it as well, until the sender's kept calls are
    // removed.
    Send("RPC_PlayerCollectedRoomData", Target::OthersBuffered, {});
}

void GameNetworkManagerHandlerRealtime::PlayerJoinedRoom() { Send("RPC_PlayerJoinRoom", Target::All, {}); }

void GameNetworkManagerHandlerRealtime::RequestPlayerStats() {
    // Earlier buffered calls are withdrawn before the request goes out. The request itself uses
    // Others without buffering, so later joiners don't see it.
    if (realtime::IRoomClient* client = Client(); client && client->InRoom()) client->RemoveKeptCalls();
    Send("RPC_RequestPlayerStats", Target::Others, {});
}

void GameNetworkManagerHandlerRealtime::DistributePlayerStats(int32_t playerID,
                                                              const std::vector<std::vector<uint8_t>>& serializedData) {
    // Receivers accept this call from the master alone, so other clients stop here and save the
    // traffic.
    if (!IsMaster()) return;
    // The second value must be present and be an int32_t: the receiving route requires two
    // arguments, although its handler passes on only the first.
    Send("RPC_UpdatePlayerStatsForNewPlayer", Target::Member, {serializedData, int32_t{5}}, playerID);
}

void GameNetworkManagerHandlerRealtime::RoundEnd(PlayerTeam winnerTeam) {
    // Takes effect only when the master sends it, since the route is master-only. The sender is
    // not among Others and gets no RoundEnd callback from this call.
    Send("RPC_RoundEnd", Target::Others, {static_cast<int32_t>(winnerTeam)});
}

void GameNetworkManagerHandlerRealtime::ForceTeamChange(int32_t playerID, PlayerTeam playerTeam) {
    Send("RPC_ForceTeamChange", Target::Member, {static_cast<int32_t>(playerTeam)}, playerID);
}

void GameNetworkManagerHandlerRealtime::ChangePlayerSight(int32_t playerID, bool activation, bool isFreeForAll) {
    // Nothing is sent in a free-for-all match, so no ChangeSight listener runs, not even the local
    // one.
    if (isFreeForAll) return;
    Send("RPC_ChangeSight", Target::All, {playerID, activation});
}

// Starts a three-step exchange. The master notes the request and tells its listener, ResultSpawn
// sends the chosen point to everyone, and the client of the named player answers with
// RPC_EndSpawnRequest, which clears the note. Until then further requests from the same member are
// ignored.
void GameNetworkManagerHandlerRealtime::RequestSpawn() {
    // The room client sends what it is given at once, so there is nothing to flush.
    Send("RPC_RequestSpawnPoint", Target::MasterClient, {});
}

void GameNetworkManagerHandlerRealtime::ResultSpawn(int32_t playerID, uint8_t spawnPointID) {
    // Goes to the whole room and not just to the player concerned, so the player id has to travel
    // with the point.
    Send("RPC_SetPlayerPosition", Target::AllViaServer, {playerID, spawnPointID});
}

void GameNetworkManagerHandlerRealtime::ReceivedBackendDataForNewPlayer(int32_t playerId) {
    Send("RPC_ReceivedPlayfabDataForNewPlayer", Target::Member, {}, playerId);
}

void GameNetworkManagerHandlerRealtime::ChangeGameState(GameStates targetGameState) {
    Send("RPC_ChangeGameState", Target::AllViaServer, {static_cast<int32_t>(targetGameState)});
}

// A Team line goes to the members of the sender's team only (the sender included), so the other
// team's clients never receive it.
void GameNetworkManagerHandlerRealtime::SendChatMessage(const std::string& text, uint8_t messageType) {
    if (messageType != static_cast<uint8_t>(MessageTypes::Team)) {
        Send("RPC_SendChatMessage", Target::All, {text, messageType});
        return;
    }
    const realtime::IRoomClient* client = Client();
    // Tested here as well as in Send, because the member list is read before any Send takes place.
    if (!client || !client->InRoom()) {
        DroppedCallLog::Log("Not sent RPC_SendChatMessage: not in a room");
        return;
    }
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    const PlayerStats* local = stats->TryFind(LocalPlayerID());
    // A local player without a stats record counts as team None, and the line then reaches other
    // members recorded as None.
    const PlayerTeam team = local ? local->PlayerTeamValue() : PlayerTeam::None;
    for (const realtime::RoomMember& member : client->Members()) {
        const PlayerStats* record = member.Id == LocalPlayerID() ? local : stats->TryFind(member.Id);
        // The sender passes by id, whatever the records say; others need a record with the same
        // team. If members 1 and 2 share a team, 3 is on another and 4 has no record yet, a line
        // from 1 goes out as two calls, to 1 and 2.
        if (member.Id != LocalPlayerID() && (!record || record->PlayerTeamValue() != team)) continue;
        Send("RPC_SendChatMessage", Target::Member, {text, messageType}, member.Id);
    }
}

// The receiving route demands an int16_t, so values up to 32767 arrive unchanged, while 40000
// would arrive as 40000 - 65536 = -25536.
void GameNetworkManagerHandlerRealtime::DistributePing() {
    // Cut to 16 bits as the wire carries it.
    Send("RPC_UpdatePingTargetPlayer", Target::All, {static_cast<int16_t>(static_cast<uint16_t>(Ping()))});
}

void GameNetworkManagerHandlerRealtime::OnPlayerJoinTeam(const EventPlayerJoinTeam& eventData) {
    const auto team = static_cast<uint8_t>(eventData.PlayerJoinTeamData().TargetTeam());
    realtime::IRoomClient* client = Client();
    if (!client || !client->InRoom()) return;
    // The team goes out twice: as a property attached to the member, and as a call that makes the
    // other clients' listeners run. The same uint8_t is used in both, as the route expects.
    client->SetLocalMemberProperties({{"PlayerTeam", team}});
    Send("RPC_ChangePlayerTeam", Target::Others, {team});
}

void GameNetworkManagerHandlerRealtime::FreezeStart(float referenceFreezeTime) {
    // Only the master starts the freeze, and it receives its own call back through the server like
    // the rest, so its listener runs on arrival and not here.
    if (!IsMaster()) return;
    Send("RPC_FreezeStart", Target::AllViaServer, {referenceFreezeTime});
}

void GameNetworkManagerHandlerRealtime::PickupWeapon(int64_t weaponUniqueId) {
    // Any member may send this one, and the listener learns who did from the call's sender id. Its
    // counterpart RPC_RemoveDroppedWeapon is accepted from the master alone.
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
    // The id must be the sender's own: receivers compare it with the sender and drop the call if
    // they differ.
    Send("RPC_OnBombDefused", Target::All, {LocalPlayerID()});
}

void GameNetworkManagerHandlerRealtime::SetBombOwner(int32_t playerId) {
    Send("RPC_SetBombOwner", Target::AllViaServer, {playerId});
}

void GameNetworkManagerHandlerRealtime::OnBombExploded() {
    // Keeps a single source for the explosion: if each client reported it, the others' copies
    // would be dropped on arrival anyway.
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
    // Rewards are considered only by the client that has just become master, and only in the
    // GameEnd state. This happens before the master change event is sent.
    if (GameSettings::CurrentGameState() == GameStates::GameEnd && newMaster.Id == LocalPlayerID()) {
        // The old master may have left before it handed the results out.
        GameNetworkManager::GrantGameEndRewardsOnce(this);
    }
    GameNetworkManager* session = GameNetworkManager::TryInstance();
    // The event is sent even when no session object exists, carrying null for the player, so its
    // receivers have to cope with that.
    EventManager::Send(EventMasterChange::Create(session ? session->FindNetworkPlayer(newMaster.Id) : nullptr));
}

void GameNetworkManagerHandlerRealtime::OnPlayerEnteredRoom(const realtime::RoomMember& member) {
    InvokeLogged(m_listeners.OnPlayerConnected, "OnPlayerEnteredRoom", "OnPlayerConnected", MakeRecord(member));
}

void GameNetworkManagerHandlerRealtime::OnPlayerLeftRoom(const realtime::RoomMember& member) {
    // The record is built from the member passed in, not looked up by id, so its backend id is
    // available even if the client has already removed the member from its list.
    InvokeLogged(m_listeners.OnPlayerDisconnected, "OnPlayerLeftRoom", "OnPlayerDisconnected", MakeRecord(member));
}

void GameNetworkManagerHandlerRealtime::OnRoomPropertiesUpdate(const realtime::PropertyBatch& /*changed*/, int32_t /*writerId*/) {
    // Neither the changed keys nor the writer are passed on, so listeners have to read the values
    // they care about again.
    NetworkManagerDelegate::Invoke(m_listeners.OnSyncValuesChange);
}

// --- Calls in ---

// A call on view 100: whether only the master may send it, its argument check, and its handler,
// which runs only on arguments that passed the check.
struct GameNetworkManagerHandlerRealtime::CallRoute {
    // Both the sort key and the lookup key, compared exactly and with case.
    std::string_view name;
    // The call's effect is the master's to decide; anybody else's copy is forged.
    bool masterOnly;
    bool (*argumentsFit)(const std::vector<Value>& args);
    // A plain function pointer, so handlers can't capture anything and get the adapter as a
    // parameter; this is what allows the table to be constexpr.
    void (*handle)(GameNetworkManagerHandlerRealtime& adapter, const realtime::RemoteCall& call);
};

const GameNetworkManagerHandlerRealtime::CallRoute* GameNetworkManagerHandlerRealtime::FindCallRoute(
    std::string_view name) {
    using NetworkManagerDelegate::Invoke;
    using Self = GameNetworkManagerHandlerRealtime&;
    using Call = const realtime::RemoteCall&;
    constexpr bool kMaster = true;
    constexpr bool kAnyone = false;
    static constexpr CallRoute kRoutes[] = {
        {"RPC_BoughtWeapon", kAnyone, ArgumentsAre<uint8_t, int32_t>,
         [](Self a, Call call) {
             Invoke(a.m_listeners.BoughtWeapon, Arg<uint8_t>(call, 0), Arg<int32_t>(call, 1), call.SenderId);
         }},
        {"RPC_ChangeGameState", kMaster, ArgumentsAre<int32_t>,
         [](Self a, Call call) { Invoke(a.m_listeners.ChangeGameState, static_cast<GameStates>(Arg<int32_t>(call, 0))); }},
        {"RPC_ChangePlayerTeam", kAnyone, ArgumentsAre<uint8_t>,
         [](Self a, Call call) {
             // The joining player is taken from the sender id, so a member can announce a team
             // only for itself.
             InvokeLogged(a.m_listeners.OnPlayerJoinTeam, call.Name, "OnPlayerJoinTeam", call.SenderId,
                          Arg<uint8_t>(call, 0));
         }},
        {"RPC_ChangeSight", kAnyone, ArgumentsAre<int32_t, bool>,
         [](Self a, Call call) {
             Invoke(a.m_listeners.ChangeSight, Arg<int32_t>(call, 0), Arg<bool>(call, 1), call.SenderId);
         }},
        {"RPC_DistributeDefuseInfo", kMaster, ArgumentsAre<bool, std::vector<float>>,
         [](Self a, Call call) {
             Invoke(a.m_listenersDefuse.DistributeDefuseInfo, Arg<bool>(call, 0), Arg<std::vector<float>>(call, 1));
         }},
        {"RPC_EndSpawnRequest", kAnyone, ArgumentsAre<>,
         [](Self a, Call call) { a._requestSpawnPoints.erase(call.SenderId); }},
        {"RPC_ForceTeamChange", kMaster, ArgumentsAre<int32_t>,
         [](Self a, Call call) {
             // The call carries no player id; ForceTeamChange addresses it to the one member
             // concerned.
             InvokeLogged(a.m_listeners.ForceTeamChange, call.Name, "ForceTeamChange", Arg<int32_t>(call, 0));
         }},
        {"RPC_FreezeStart", kMaster, ArgumentsAre<float>,
         [](Self a, Call call) { Invoke(a.m_listeners.FreezeStart, Arg<float>(call, 0)); }},
        {"RPC_InstantiatePlayerInNetwork", kAnyone, ArgumentsAre<int32_t, glm::vec3, glm::quat>,
         [](Self a, Call call) {
             // The avatar's player is the sender and not an argument; only the view id, position
             // and rotation come from the arguments.
             Invoke(a.m_listeners.InstantiatePlayerInNetwork, call.SenderId, Arg<int32_t>(call, 0),
                    Arg<glm::vec3>(call, 1), Arg<glm::quat>(call, 2));
         }},
        {"RPC_OnBombDefused", kAnyone, ArgumentsAre<int32_t>,
         [](Self a, Call call) {
             const int32_t defuser = Arg<int32_t>(call, 0);
             // If player 3 sends a defuse that names player 5, the call is logged and no listener
             // runs.
             if (defuser != call.SenderId) return Drop(call, "the defuser is not the sender");
             InvokeLogged(a.m_listenersDefuse.OnBombDefused, call.Name, "OnBombDefused", defuser);
         }},
        {"RPC_OnBombExploded", kMaster, ArgumentsAre<>,
         [](Self a, Call call) { InvokeLogged(a.m_listenersDefuse.OnBombExploded, call.Name, "OnBombExploded"); }},
        {"RPC_OnBombPlanted", kAnyone, ArgumentsAre<glm::vec3>,
         [](Self a, Call call) {
             InvokeLogged(a.m_listenersDefuse.OnBombPlanted, call.Name, "OnBombPlanted", call.SenderId,
                          Arg<glm::vec3>(call, 0));
         }},
        {"RPC_PickupWeapon", kAnyone, ArgumentsAre<int64_t>,
         [](Self a, Call call) { Invoke(a.m_listeners.PickupWeapon, Arg<int64_t>(call, 0), call.SenderId); }},
        {"RPC_PlayerCollectedRoomData", kAnyone, ArgumentsAre<>,
         [](Self a, Call call) {
             // Made from the id, so the listener gets a record even when the sender can no longer
             // be found in the room.
             InvokeLogged(a.m_listeners.OnPlayerCollectedRoomData, call.Name, "OnPlayerCollectedRoomData",
                          a.MakeRecord(call.SenderId));
         }},
        {"RPC_PlayerJoinRoom", kAnyone, ArgumentsAre<>,
         [](Self a, Call call) {
             InvokeLogged(a.m_listeners.OnPlayerJoinedRoom, call.Name, "OnPlayerJoinedRoom", a.MakeRecord(call.SenderId));
         }},
        {"RPC_ReceivedPlayfabDataForNewPlayer", kAnyone, ArgumentsAre<>,
         [](Self a, Call call) { Invoke(a.m_listeners.ReceivedBackendDataForNewPlayer, call.SenderId); }},
        {"RPC_RemoveDroppedWeapon", kMaster, ArgumentsAre<int64_t>,
         [](Self a, Call call) { Invoke(a.m_listeners.RemoveDroppedWeapon, Arg<int64_t>(call, 0)); }},
        {"RPC_RequestPlayerStats", kAnyone, ArgumentsAre<>,
         [](Self a, Call call) {
             // The request reaches all other members, and those who are not the master ignore it
             // silently so that just one answers.
             if (a.IsMaster()) Invoke(a.m_listeners.RequestPlayerStats, call.SenderId);
         }},
        {"RPC_RequestSpawnPoint", kAnyone, ArgumentsAre<>,
         [](Self a, Call call) {
             // The presence of the key marks an open request. A repeat is ignored without a log
             // line, so the listener is asked once per request, not once per call.
             if (!a.IsMaster() || a._requestSpawnPoints.count(call.SenderId)) return;
             // Noted before the listener runs. If the answer came back during the Invoke, a note
             // made afterwards would outlive its own clearing and block this member's next
             // request.
             a._requestSpawnPoints[call.SenderId] = true;
             Invoke(a.m_listeners.RequestSpawnPoint, call.SenderId);
         }},
        {"RPC_RoundEnd", kMaster, ArgumentsAre<int32_t>,
         [](Self a, Call call) {
             InvokeLogged(a.m_listeners.RoundEnd, call.Name, "RoundEnd", static_cast<PlayerTeam>(Arg<int32_t>(call, 0)));
         }},
        {"RPC_SendChatMessage", kAnyone, ArgumentsAre<std::string, uint8_t>,
         [](Self a, Call call) {
             // The listener takes text, sender, type, while the call carries only text and type;
             // the indexes follow the call's order.
             Invoke(a.m_listeners.SendChatMessage, Arg<std::string>(call, 0), call.SenderId,
                    static_cast<MessageTypes>(Arg<uint8_t>(call, 1)));
         }},
        {"RPC_SetBombOwner", kMaster, ArgumentsAre<int32_t>,
         [](Self a, Call call) { Invoke(a.m_listenersDefuse.SetBombOwner, Arg<int32_t>(call, 0)); }},
        {"RPC_SetPlayerPosition", kMaster, ArgumentsAre<int32_t, uint8_t>,
         [](Self a, Call call) {
             // Every client passes the point to its listener, but only the client whose id is
             // named here closes the request with the master.
             const int32_t playerId = Arg<int32_t>(call, 0);
             Invoke(a.m_listeners.ResultSpawnPoint, playerId, Arg<uint8_t>(call, 1));
             // Whatever became of the point, the master must stop holding this member's request.
             if (playerId == a.LocalPlayerID()) a.Send("RPC_EndSpawnRequest", Target::MasterClient, {});
         }},
        {"RPC_UpdatePingTargetPlayer", kAnyone, ArgumentsAre<int16_t>,
         [](Self a, Call call) {
             InvokeLogged(a.m_listeners.UpdatePingTargetPlayer, call.Name, "UpdatePingTargetPlayer", call.SenderId,
                          Arg<int16_t>(call, 0));
         }},
        {"RPC_UpdatePlayerStatsForNewPlayer", kMaster, ArgumentsAre<std::vector<realtime::Bytes>, int32_t>,
         [](Self a, Call call) {
             // Deliberate and kept: a bare marker line where the stats snapshot arrives.
             engine::Log("x");
             InvokeLogged(a.m_listeners.UpdatePlayerStatForNewPlayer, call.Name, "UpdatePlayerStatForNewPlayer",
                          Arg<std::vector<realtime::Bytes>>(call, 0));
         }},
    };
    // A new route must go in at its sorted place, or the build stops here. A duplicate name would
    // pass this test, but the lookup would only ever find the first of the two.
    static_assert(std::ranges::is_sorted(kRoutes, {}, &CallRoute::name), "kept sorted for the lookup");
    // Binary search gives the first name not less than the wanted one, which need not be equal:
    // "RPC_Foo" lands on "RPC_ForceTeamChange". Hence the equality test below, with the end test
    // before it because a name past the last entry has nothing to compare with.
    const CallRoute* route = std::ranges::lower_bound(kRoutes, name, {}, &CallRoute::name);
    return route != std::end(kRoutes) && route->name == name ? route : nullptr;
}

void GameNetworkManagerHandlerRealtime::OnRemoteCall(const realtime::RemoteCall& call) {
    const CallRoute* route = FindCallRoute(call.Name);
    if (!route) {
        DroppedCallLog::Log(call.SenderId, "Dropped unknown remote call " + call.Name + " from player " + SenderText(call));
        return;
    }
    // Judged by the flag that comes with the call, not by comparing the sender with the client's
    // current master id.
    if (route->masterOnly && !call.SenderWasMaster) return Drop(call, "the sender is not the master");
    // Must come before the handler, which reads its arguments without further checks. An
    // RPC_ChangeSight with just a player id has one argument where two are required and ends here;
    // so does an RPC_RoundEnd whose team is sent as a uint8_t, since no conversion is attempted.
    if (!route->argumentsFit(call.Args)) return Drop(call, "unexpected arguments");
    route->handle(*this, call);
}
