// GameNetworkManager: set-up and lifetime, the callback tables, the join handshake and leaving.
#include "network/GameNetworkManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backend/BackendGameManager.h"
#include "backend/RealtimeHelper.h"
#include "core/EventManager.h"
#include "core/MissingManager.h"
#include "core/GameSettings.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventRequestPlayerStats.h"
#include "core/events/EventScreenChange.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "network/NetworkManagerSettings.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"
#include "platform/realtime/IRoomClient.h"

namespace {

// One reference per world, filled in Awake. Nothing here empties it when a session goes, so
// TryInstance has to test for a session that is being destroyed.
struct SessionState {
    engine::Ref<GameNetworkManager> instance;
};

}  // namespace

GameNetworkManager::GameNetworkManager() = default;
GameNetworkManager::~GameNetworkManager() = default;

GameNetworkManager& GameNetworkManager::Instance() {
    GameNetworkManager* live = TryInstance();
    if (!live) MissingManager::Throw(typeid(GameNetworkManager));
    return *live;
}

// A session already being torn down counts as absent, so late callers get none instead of an
// object on its way out. Instance builds on this and throws in the same case.
GameNetworkManager* GameNetworkManager::TryInstance() {
    GameNetworkManager* live = engine::WorldLocal<SessionState>::Get().instance.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

void GameNetworkManager::Awake() {
    engine::Ref<GameNetworkManager>& instance = engine::WorldLocal<SessionState>::Get().instance;
    if (instance && !instance->IsDestroying() && instance.Get() != this) {
        // One session holds the room's view 100; a second one is a fault of the scene's build.
        engine::LogError("A second GameNetworkManager in the scene is left idle");
        // Returning here keeps the first session in the slot and makes no adapter for the second
        // one.
        return;
    }
    instance = this;
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    // Outside a room no adapter is made yet. InitRealtime can still be called later, and until
    // then the calls that test _networkHandler send nothing.
    if (client && client->InRoom()) InitRealtime();
}

void GameNetworkManager::OnEnable() {
    // The flag pairs each registration with one removal, so a repeated enable cannot register the
    // handler twice and have a single team change handled two times.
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
    // The handler is shared and may outlive this session, so its receiver is emptied here.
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
    // One component serves both interfaces, so the two raw pointers and m_adapter name the same
    // object. The raw pointers own nothing and are valid only as long as that component lives.
    _networkHandler = adapter;
    _networkHandlerDefuse = adapter;
    _networkHandler->SetListeners(MakeNetworkDelegates());
    _networkHandlerDefuse->SetListenersDefuse(MakeNetworkDelegatesDefuse());
    // Comes last because it already works through _networkHandler, by then with both callback
    // tables in place.
    UpdatePlayerStates();
}

// Each entry only forwards its arguments to a receiver in the same order. A check on an arriving
// call therefore belongs in the receiver, and a new callback needs both a table entry here and a
// receiver.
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

// --- Join and statistics ---

void GameNetworkManager::PlayerJoinedRoom() {
    // Opens the receivers for weapons, sight and game state, which ignore calls until this flag is
    // set.
    _isDataUpdated = true;
    DistributePing();
    // A network time of zero or less means the room clock has not started for this client. The
    // announcement then waits in the check routine instead of going out at once.
    if (Time() <= 0.0) {
        _playerJoinedRoomRealtimeSafeCheckFailCount = 0;
        // A repeated call restarts the wait. Two routines side by side would both reach
        // SendJoinedRoomData, and the second would only log an error.
        if (_playerJoinedRoomRealtimeSafeCheck.Running()) StopRoutine(_playerJoinedRoomRealtimeSafeCheck);
        _playerJoinedRoomRealtimeSafeCheck = StartRoutine(PlayerJoinedRoomRealtimeSafeCheck());
    } else {
        SendJoinedRoomData();
    }
}

// Looks at the clock once a second, the first time after one second. The count rises before the
// test, so with a clock that stays at zero the tenth look has count 10, which is above 9, and the
// announcement goes out anyway after about ten seconds. A join is thus delayed by a dead clock but
// not blocked by it.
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
    // The announcement goes out once. A second arrival is logged and returns before it could
    // restart the ping loop or tell the room again.
    if (_isJoinedRoomDataSended) {
        engine::LogError("Why it is come twice.");
        return;
    }
    _isJoinedRoomDataSended = true;
    engine::Log("Send joined room data.");
    EventManager::Send(EventNewPlayerDataUpdate::Create());
    // Replaces a loop that still runs, since two loops would double the pings.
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
    PlayerStatManager* manager = PlayerStatManager::Instance();
    // The array is a serialized copy of the records, so it is rebuilt right before sending;
    // otherwise the newcomer would get the figures of an earlier refresh.
    manager->RefreshSerializedStatArray();
    _networkHandler->DistributePlayerStats(playerID, manager->SerializedPlayerStatArray);
}

// Waits first and then sends, as PlayerJoinedRoom has already sent one ping. The interval is read
// anew on each round, so settings that are replaced while the loop runs count from the next wait.
engine::Routine GameNetworkManager::PingChecking() {
    while (true) {
        const int32_t interval = _networkManagerSettings ? _networkManagerSettings->PingSendInterval
                                                         : NetworkManagerSettings::kDefaultPingSendInterval;
        // An interval of 0 or below becomes one second, for example max(0, 1) = 1, so the loop
        // cannot send without a real pause.
        co_await engine::WaitForSeconds(static_cast<float>(std::max(interval, 1)));
        DistributePing();
    }
}

// Started only on the master, once its own join is announced. It publishes the starting room
// values first and opens the room after the delay from the member list record.
engine::Routine GameNetworkManager::WaitForActivation() {
    co_await engine::WaitForEndOfFrame();
    ClearSync();
    SetSyncValue("C4", false);
    StartSync();
    co_await engine::WaitForSeconds(MemberListRecord().DelayAfterMapOpened());
    // ChangeRoomActivation tests IsMaster again, so a client that lost the master role during the
    // wait sends nothing.
    ChangeRoomActivation(true);
}

void GameNetworkManager::UpdatePlayerStates() {
    if (_networkHandler) _networkHandler->UpdatePlayerStates(NetworkPlayerList());
}

// --- Join receivers ---

void GameNetworkManager::Receiver_OnPlayerConnected(const NetworkPlayer& networkPlayer) {
    // The callback only lends its argument, so the list gets a shared copy of its own.
    MemberListRecord().AddNetworkPlayer(std::make_shared<NetworkPlayer>(networkPlayer));
    // The bridge built the records of the members present at its start; a later one's is built
    // here, so its match record and the results upload find it.
    PlayerService::Realtime::RealtimeHelper::ProcessPlayer(networkPlayer.PlayerID());
}

void GameNetworkManager::Receiver_PlayerCollectedRoomData(const NetworkPlayer& networkPlayer) {
    MemberListRecord().AddNetworkPlayer(std::make_shared<NetworkPlayer>(networkPlayer));
    UpdatePlayerStates();
}

void GameNetworkManager::Receiver_RequestPlayerStats(int32_t playerId) {
    // Does nothing unless this client is the master, while the bus message below is raised on
    // whichever client receives the request.
    DistributePlayerStats(playerId);
    EventManager::Send(EventRequestPlayerStats::Create(playerId));
}

void GameNetworkManager::Receiver_UpdatePlayerStatForNewPlayer(
    const std::vector<std::vector<uint8_t>>& serializedData) {
    // Answers to the repeated requests: only the first counts.
    if (_statUpdateCompleted) return;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    // A snapshot the records refuse does not count as the first; the next answer may.
    if (!manager->ApplyPlayerStatsSnapshot(serializedData)) return;
    // Set before joining, so a repeated answer stops at the test above and does not run
    // PlayerJoinedRoom a second time.
    _statUpdateCompleted = true;
    PlayerJoinedRoom();
}

// Handles two cases. For another member, this client sends the newcomer the state of its own
// avatar, if it has one. For the local id, the join is complete: the screen changes, the master
// starts the activation routine and the backend check ends.
void GameNetworkManager::Receiver_OnPlayerJoinedRoom(const NetworkPlayer& networkPlayer) {
    const int32_t id = networkPlayer.PlayerID();
    if (id != LocalPlayerID()) {
        if (PlayerNetwork* local = LocalPlayer()) SendViewTo(*local, id);
    } else {
        EventManager::Send(EventScreenChange::Create(GameSettings::PlayingMapName().value_or("")));
        if (IsMaster()) StartRoutine(WaitForActivation());
        StopBackendSafeCheck();
    }
    // Marked before the event and the list update below, so both already see the member as
    // complete.
    if (NetworkPlayer* record = FindNetworkPlayer(id)) record->DataCompleted = true;
    EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(id)));
    UpdatePlayerStates();
}

void GameNetworkManager::SendViewTo(PlayerNetwork& local, int32_t newcomer) { local.SendViewUpdateForNewPlayer(newcomer); }

void GameNetworkManager::StopBackendSafeCheck() {
    // Without a backend bridge there is no check to stop, so a missing instance is accepted.
    if (BackendGameManager* bridge = BackendGameManager::Instance()) bridge->StopSafeCheck();
}

// --- Leaving ---

void GameNetworkManager::LeaveRoom() {
    // The ping loop ends before the leave call, so it does not go on sending while the room is
    // being left.
    StopPingChecking();
    if (_networkHandler) _networkHandler->LeaveRoom();
}

void GameNetworkManager::Disconnect() {
    if (_networkHandler) _networkHandler->Disconnect();
}

void GameNetworkManager::StopPingChecking() {
    if (_pingChecking.Running()) StopRoutine(_pingChecking);
}

void GameNetworkManager::Receiver_OnLeftRoom() {
    RoomController::Instance()->DoLeftRoomJob();
}
