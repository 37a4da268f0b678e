/*
 * Bus messages about joining, leaving and roster changes drive this lobby, and each one
 * re-evaluates the room and starts or replaces timed routines. Those timers lead to
 * StartMapOpenning, whose countdown ends with the master's remote call, and OnRemoteCall hands
 * that to RPC_OpenMap, which loads the scene. Joining has to come first: it registers the view
 * that receives the call and rearms the load. m_inLobby gates the roster messages, m_openMapSet
 * keeps one opening at a time and m_mapLoading lets the load run once per room. The number of
 * tries in an empty room is kept in the lobby settings, so it outlasts the rooms it counts.
 */
#include "network/NetworkLobbyHandler.h"

#include "backend/BackendDataManager.h"
#include "backend/PlayerWeaponData.h"
#include "backend/RealtimeHelper.h"
#include "core/EventManager.h"
#include "core/events/EventMatchMakingComplete.h"
#include "match/EloSettings.h"
#include "match/GameModeSettings.h"
#include "menu/NetworkLobbyWindow.h"
#include "menu/WindowController.h"
#include "network/MatchMakingManager.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkPlayer.h"
#include "network/NetworkSceneHandler.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/engine/Log.h"

#include <memory>
#include <stdexcept>

namespace {

using TXNetworking::MainMenu::NetworkSceneHandler;
using UIWindowHandler::WindowController;
using UIWindowHandler::Torvex2::MainMenu::LobbyPlayerItemState;
using UIWindowHandler::Torvex2::MainMenu::NetworkLobbyWindow;

NetworkLobbySettings& Lobby() { return Settings<NetworkLobbySettings>::Instance(); }

// Null while there is no window controller or it is not ready yet. Callers test the result, so the
// lobby's timers and calls work without a window.
NetworkLobbyWindow* LobbyWindow(bool create) {
    WindowController* controller = WindowController::TryInstance();
    if (!controller || !controller->IsReady()) return nullptr;
    return controller->GetWindow<NetworkLobbyWindow>(create);
}

// A missing id and one that is not a string both give an empty string, so a member without one can
// still be listed.
std::string BackendIdOf(const realtime::RoomMember& member) {
    const auto it = member.Props.find("PlayfabId");
    if (it == member.Props.end()) return {};
    const auto* id = std::get_if<std::string>(&it->second);
    return id ? *id : std::string();
}

// Null when the key is absent or holds another type, so callers choose their own default. The
// pointer leads into the client's property map: read it before the properties change.
template <class T>
const T* RoomValue(const realtime::IRoomClient& client, const char* key) {
    const auto it = client.RoomProperties().find(key);
    return it == client.RoomProperties().end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

// Throws when no client is installed. OnDisable asks Current() itself instead, so that being
// disabled after the client is gone does not throw.
realtime::IRoomClient& NetworkLobbyHandler::Client() {
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client) throw std::logic_error("NetworkLobbyHandler: no room client is installed in this world");
    return *client;
}

void NetworkLobbyHandler::OnEnable() {
    EventManager::RegisterHandler<EventMainMenuOnJoinedRoom, &NetworkLobbyHandler::OnMainMenuJoinedRoom>(this);
    EventManager::RegisterHandler<EventMainMenuOnLeftRoom, &NetworkLobbyHandler::OnMainMenuLeftRoom>(this);
    EventManager::RegisterHandler<EventMainMenuOnNetworkPlayerConnected, &NetworkLobbyHandler::OnNetworkPlayerConnected>(this);
    EventManager::RegisterHandler<EventMainMenuOnNetworkPlayerDisconnected, &NetworkLobbyHandler::OnNetworkPlayerDisconnected>(this);
    EventManager::RegisterHandler<EventMainMenuOnMasterSwitch, &NetworkLobbyHandler::OnMasterSwitch>(this);
}

void NetworkLobbyHandler::OnDisable() {
    EventManager::UnregisterHandler<EventMainMenuOnJoinedRoom>(this, &NetworkLobbyHandler::OnMainMenuJoinedRoom);
    EventManager::UnregisterHandler<EventMainMenuOnLeftRoom>(this, &NetworkLobbyHandler::OnMainMenuLeftRoom);
    EventManager::UnregisterHandler<EventMainMenuOnNetworkPlayerConnected>(this, &NetworkLobbyHandler::OnNetworkPlayerConnected);
    EventManager::UnregisterHandler<EventMainMenuOnNetworkPlayerDisconnected>(this, &NetworkLobbyHandler::OnNetworkPlayerDisconnected);
    EventManager::UnregisterHandler<EventMainMenuOnMasterSwitch>(this, &NetworkLobbyHandler::OnMasterSwitch);
    // The handler can be disabled while still in a room. The view is withdrawn here so that the
    // client does not keep a pointer to a disabled receiver.
    if (m_hasView) {
        if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) client->UnregisterView(kViewId);
        m_hasView = false;
    }
}

// Members without a "C5" add nothing but still count in the divisor: 1200, 1301 and one member
// without a value give 2501 / 3 = 833. The early return for an empty list prevents a division by
// zero.
int32_t NetworkLobbyHandler::AverageElo(const std::vector<realtime::RoomMember>& members) {
    if (members.empty()) return 0;
    int64_t sum = 0;
    for (const realtime::RoomMember& m : members) {
        const auto it = m.Props.find("C5");
        if (it == m.Props.end()) continue;
        if (const auto* elo = std::get_if<int32_t>(&it->second)) sum += *elo;
    }
    return static_cast<int32_t>(sum / static_cast<int64_t>(members.size()));
}

void NetworkLobbyHandler::OnMainMenuJoinedRoom(EventMainMenuOnJoinedRoom& /*message*/) {
    if (m_hasView) {
        engine::LogError("somehow safe check joining room coming twice fix that.");
        return;
    }
    realtime::IRoomClient& client = Client();
    // A room creator chooses what every member loads: only a map of the catalogue is played.
    if (!NetworkSceneHandler::CheckRoomProperties()) {
        client.LeaveRoom();
        return;
    }
    // The dereference relies on the property check above having passed, since RoomValue gives null
    // for a missing key. The name is copied because it is used again after further setup.
    const std::string map = *RoomValue<std::string>(client, "C1");
    NetworkLobbySettings& lobby = Lobby();
    lobby.Data.ClearNetworkPlayerList();
    client.RegisterView(kViewId, this);
    m_hasView = true;
    // Leaving a room does not clear this flag, so it is rearmed here. Without that, RPC_OpenMap
    // would return at once in the next room.
    m_mapLoading = false;
    if (auto* data = PlayerService::Data::BackendDataManager::Instance()) data->ClearDatas();
    PlayerService::Data::PlayerWeaponData::DeleteAllData();
    engine::Log("Joined room " + client.RoomName());

    // A missing or wrongly typed "C4" means no pre-match phase, and "C2" marks the room private
    // only when it is the integer 1.
    const bool* phase = RoomValue<bool>(client, "C4");
    lobby.IsLobbyPlayer = phase && *phase;
    NetworkSceneHandler::Instance()->InitRoomProperties();
    const int32_t* isPrivate = RoomValue<int32_t>(client, "C2");
    lobby.IsPrivateRoom = isPrivate && *isPrivate == 1;

    if (lobby.IsLobbyPlayer && !lobby.IsPrivateRoom && !client.OfflineMode()) {
        m_inLobby = true;
        PlayerService::Realtime::RealtimeHelper::ProcessDatasForNewPlayer();
        PlayerService::Realtime::RealtimeHelper::ProcessPlayer(client.LocalMemberId());
        NetworkLobbyWindow* window = LobbyWindow(true);
        if (window) window->Init(client.Options().MaxPlayers);
        // The roster already present is read from the client, the local member included. Later
        // arrivals are added one at a time by OnNetworkPlayerConnected.
        for (const realtime::RoomMember& m : client.Members()) {
            lobby.Data.AddNetworkPlayer(std::make_shared<NetworkPlayer>(m.IsLocal, m.IsMaster, m.Id, BackendIdOf(m), 0));
            if (window) window->ChangePlayerItemState(m.Id, LobbyPlayerItemState::Joined);
        }
        SetLobbyTimeout();
        // This runs before EmptyRoomCheck because it may set m_openMapSet, which that check reads.
        // In a room for one player the opening starts here, and the lone-player timer then stays
        // off.
        CheckOpenningMapProcess();
        EmptyRoomCheck();
        if (window) {
            const int32_t* elo = RoomValue<int32_t>(client, "C5");
            window->SetDebugRoomProps("Map : " + map + "\nElo : " + std::to_string(elo ? *elo : 0) + "\n");
            window->SetDebugState("In room", false);
        }
        return;
    }
    // Without a lobby phase there is nobody to wait for, so RPC_OpenMap is called directly as a
    // local function and nothing is sent to other members.
    NetworkSceneHandler::Instance()->InitLoadingScreen();
    RPC_OpenMap();
}

void NetworkLobbyHandler::OnMainMenuLeftRoom(EventMainMenuOnLeftRoom& /*message*/) {
    // Pending timers belong to the room just left. They are stopped before the rematch routine
    // starts below, since the reverse order would stop the rematch too.
    StopAllRoutines();
    m_emptyRoomRoutine = m_forceOpenRoutine = m_openMapRoutine = m_safetyRoutine = {};
    m_openMapSet = false;
    m_inLobby = false;
    if (m_hasView) {
        Client().UnregisterView(kViewId);
        m_hasView = false;
    }
    // This is how a lone player searches again: EmptyRoomRoutine leaves the room, and the message
    // for that departure arrives here while matchmaking is still enabled.
    if (MatchMakingManager::Instance()->MatchMakingEnabled()) StartRoutine(RematchRoutine());
}

engine::Routine NetworkLobbyHandler::RematchRoutine() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(kRematchDelay);
    MatchMakingManager::Instance()->StartMatchMaking();
}

void NetworkLobbyHandler::OnNetworkPlayerConnected(EventMainMenuOnNetworkPlayerConnected& message) {
    if (!m_inLobby) return;
    const NetworkPlayer* player = message.NetworkPlayer();
    // The list gets its own copy of the player, so it does not depend on the message's lifetime.
    // The checks below count the client's members, not this list.
    Lobby().Data.AddNetworkPlayer(std::make_shared<NetworkPlayer>(*player));
    PlayerService::Realtime::RealtimeHelper::ProcessPlayer(player->PlayerID());
    if (NetworkLobbyWindow* window = LobbyWindow(true)) window->ChangePlayerItemState(player->PlayerID(), LobbyPlayerItemState::Joined);
    CheckOpenningMapProcess();
    EmptyRoomCheck();
    UpdateLobbyElo();
}

void NetworkLobbyHandler::OnNetworkPlayerDisconnected(EventMainMenuOnNetworkPlayerDisconnected& message) {
    if (!m_inLobby) return;
    const NetworkPlayer* player = message.NetworkPlayer();
    Lobby().Data.RemoveNetworkPlayer(*player);
    if (NetworkLobbyWindow* window = LobbyWindow(false)) {
        window->ChangePlayerItemState(player->PlayerID(), LobbyPlayerItemState::Disconnected);
    }
    CheckOpenningMapProcess();
    EmptyRoomCheck();
    UpdateLobbyElo();
}

void NetworkLobbyHandler::OnMasterSwitch(EventMainMenuOnMasterSwitch& /*message*/) {
    if (!m_inLobby) return;
    // The background timeout depends on the role, so it is set again for whoever is master now.
    SetLobbyTimeout();
    CheckOpenningMapProcess();
}

void NetworkLobbyHandler::SetLobbyTimeout() {
    realtime::IRoomClient& client = Client();
    const NetworkLobbySettingsForJson& data = Lobby().Data;
    client.SetBackgroundTimeout(client.IsMaster() ? data.LobbyMasterBackgroundTimeOut() : data.LobbyLoadingBackgroundTimeOut());
}

void NetworkLobbyHandler::UpdateLobbyElo() {
    realtime::IRoomClient& client = Client();
    // A single writer keeps members from overwriting each other's average.
    if (!client.IsMaster()) return;
    const int32_t elo = AverageElo(client.Members());
    client.SetRoomProperties({{"C5", elo}});
    if (NetworkLobbyWindow* window = LobbyWindow(false)) {
        const std::string* map = RoomValue<std::string>(client, "C1");
        window->SetDebugRoomProps("Map : " + (map ? *map : std::string()) + "\nElo : " + std::to_string(elo) + "\n");
    }
}

// With room for 4, a fourth member opens the map at once, while two or three restart the wait for
// their number. A lone member starts no wait here; EmptyRoomCheck deals with that case.
void NetworkLobbyHandler::CheckOpenningMapProcess() {
    const realtime::IRoomClient& client = Client();
    const size_t count = client.Members().size();
    // A MaxPlayers of 0 stands for the service's limit. Taken literally, it would make any count
    // look like a full room.
    const size_t capacity = client.Options().MaxPlayers == 0 ? realtime::kMaxMembersPerRoom : client.Options().MaxPlayers;
    if (count >= capacity) {
        StartMapOpenning();
        return;
    }
    if (count != 1) RestartForceOpen();
}

void NetworkLobbyHandler::RestartForceOpen() {
    // The old wait is dropped, not continued: when a third member joins, the wait for two ends and
    // the full wait for three begins.
    StopRoutine(m_forceOpenRoutine);
    const float wait = Lobby().Data.GetPlayerCountWaitTime(static_cast<int32_t>(Client().Members().size()));
    m_forceOpenRoutine = StartRoutine(ForceOpenRoutine(wait));
}

engine::Routine NetworkLobbyHandler::ForceOpenRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    m_forceOpenRoutine = {};
    StartMapOpenning();
}

void NetworkLobbyHandler::EmptyRoomCheck() {
    if (Client().Members().size() == 1 && !m_openMapSet) {
        // A timer already running is left alone, so repeated checks do not push back the moment
        // the player leaves.
        if (!m_emptyRoomRoutine.Running()) m_emptyRoomRoutine = StartRoutine(EmptyRoomRoutine());
        return;
    }
    if (m_emptyRoomRoutine.Running()) {
        StopRoutine(m_emptyRoomRoutine);
        m_emptyRoomRoutine = {};
        // Company arrived, or an opening began, so the run of empty rooms is broken and counting
        // starts over.
        Lobby().CurrentEmptyLobbyTriedTime = 0;
    }
}

engine::Routine NetworkLobbyHandler::EmptyRoomRoutine() {
    co_await engine::WaitForSeconds(Lobby().Data.EmptyLobbyLeaveRoomDelay());
    NetworkLobbySettings& lobby = Lobby();
    const int32_t tried = lobby.CurrentEmptyLobbyTriedTime;
    lobby.CurrentEmptyLobbyTriedTime = tried + 1;
    m_emptyRoomRoutine = {};
    // With a limit of 3, the rooms where tried is 0 and 1 are left. In the third, 2 < 2 is false,
    // so the counter returns to 0 and the force-open wait starts for one player.
    if (tried < lobby.Data.EmptyLobbyTryTime() - 1) {
        if (NetworkLobbyWindow* window = LobbyWindow(false)) window->Init(0);
        Client().LeaveRoom();
        co_return;
    }
    lobby.CurrentEmptyLobbyTriedTime = 0;
    RestartForceOpen();
}

void NetworkLobbyHandler::StartMapOpenning() {
    if (m_openMapSet) {
        engine::LogError("Already trying to open map");
        return;
    }
    m_openMapSet = true;
    realtime::IRoomClient& client = Client();
    // Only the master may close the room; the others wait for its call.
    if (client.IsMaster()) client.SetRoomOpenAndVisible(false, false);
    m_openMapRoutine = StartRoutine(OpenMapRoutine());
}

// Members run this countdown locally, but only the one who is master when it ends sends the call.
// The role is read after the wait, so a switch during the countdown is respected.
engine::Routine NetworkLobbyHandler::OpenMapRoutine() {
    const int32_t delay = Lobby().Data.OpenMapDelay();
    if (NetworkLobbyWindow* window = LobbyWindow(false)) window->StartMatchCounter(delay);
    co_await engine::WaitForSeconds(static_cast<float>(delay));
    NetworkSceneHandler::Instance()->InitLoadingScreen();
    realtime::IRoomClient& client = Client();
    if (client.IsMaster()) {
        // The call goes through the server to the master as well, so the master's own load also
        // starts in OnRemoteCall. The flush below sends it now instead of leaving it queued.
        client.SendCall(kViewId, kOpenMapCall, realtime::RpcTarget::AllViaServer, {});
        client.SendOutgoingCommands();
    } else {
        m_openMapSet = false;  // this member may start the opening again
    }
    m_openMapRoutine = {};
    StopRoutine(m_safetyRoutine);
    m_safetyRoutine = StartRoutine(SafetyRoutine());
}

// RPC_OpenMap stops all routines, so the code after the wait is reached only if the call has not
// come. A member that cleared m_openMapSet then repeats the opening, and sends the call itself if
// it has become master.
engine::Routine NetworkLobbyHandler::SafetyRoutine() {
    co_await engine::WaitForSeconds(static_cast<float>(Lobby().Data.MapRPCComningDelay()));
    m_safetyRoutine = {};
    StartMapOpenning();
}

void NetworkLobbyHandler::OnRemoteCall(const realtime::RemoteCall& call) {
    if (call.Name != kOpenMapCall) {
        // The name comes from another client, so only its first 64 characters enter the log text.
        // The filter, given the sender, decides whether a line is written.
        if (const auto line = m_logged.Filter(call.SenderId, "unknown call \"" + call.Name.substr(0, 64) + "\"")) {
            engine::LogError("Lobby: " + *line + " dropped");
        }
        return;
    }
    if (!call.SenderWasMaster) {
        if (const auto line = m_logged.Filter(call.SenderId, "\"RPC_OpenMap\" from a member who is not the master")) {
            engine::LogError("Lobby: " + *line + " dropped");
        }
        return;
    }
    RPC_OpenMap();
}

void NetworkLobbyHandler::RPC_OpenMap() {
    if (m_mapLoading) return;  // the map loads already
    m_mapLoading = true;
    // The call can overtake this member's own countdown. Stopping everything keeps a leftover
    // timer from starting another opening during the load.
    StopAllRoutines();
    m_emptyRoomRoutine = m_forceOpenRoutine = m_openMapRoutine = m_safetyRoutine = {};
    realtime::IRoomClient& client = Client();
    Settings<EloSettings>::Instance().CalculateTeamPlayers();
    NetworkLobbySettings& lobby = Lobby();
    MatchMakingManager* matchMaking = MatchMakingManager::Instance();
    const int32_t* isPrivate = RoomValue<int32_t>(client, "C2");
    EventManager::Send(EventMatchMakingComplete::Create(Settings<GameModeSettings>::Instance().SelectedGameModeType(),
                                                        matchMaking->ElapsedTime(), isPrivate && *isPrivate == 1,
                                                        matchMaking->SelectedEloRange(),
                                                        static_cast<int32_t>(client.Members().size()), lobby.IsLobbyPlayer));
    // The master may still have its lobby timeout; from here on every role uses the loading one.
    client.SetBackgroundTimeout(lobby.Data.LobbyLoadingBackgroundTimeOut());
    lobby.CurrentEmptyLobbyTriedTime = 0;
    // A member whose own countdown had not ended when the call came has no loading screen yet.
    if (!RoomLoadingCanvas::TryInstance()) NetworkSceneHandler::Instance()->InitLoadingScreen();
    NetworkSceneHandler::Instance()->LoadSelectedScene();
}
