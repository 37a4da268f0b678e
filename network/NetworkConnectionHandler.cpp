/*
 * Drives the room service client and turns its callbacks into one-time completions. An operation
 * registers a completion under the state it hopes to reach and sends its request; the matching
 * service callback then fires that state and sends an event. The table holds one completion per
 * state, and a later one replaces an earlier. Registrations land at the end of the frame and
 * firings look one frame end later, so an operation may register and fire in the same frame.
 * Bigger operations are chained from smaller ones: joining goes through Connect, and ReConnect and
 * SetOfflineMode go through Disconnect.
 */
#include "network/NetworkConnectionHandler.h"

#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventConnectionAttemptReach.h"
#include "core/events/EventMainMenuOnCreatedRoom.h"
#include "core/events/EventMainMenuOnDisconnectedFromRealtime.h"
#include "core/events/EventMainMenuOnJoinedLobby.h"
#include "core/events/EventMainMenuOnJoinedRoom.h"
#include "core/events/EventMainMenuOnLeftRoom.h"
#include "core/events/EventMainMenuOnMasterSwitch.h"
#include "core/events/EventMainMenuOnNetworkPlayerConnected.h"
#include "core/events/EventMainMenuOnNetworkPlayerDisconnected.h"
#include "core/events/EventMainMenuOnRealtimeCreateRoomFailed.h"
#include "core/events/EventMainMenuOnRealtimeJoinRoomFailed.h"
#include "menu/LoadingWindow.h"
#include "menu/WindowController.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/services/Localization.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

using UIWindowHandler::WindowController;
using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;

// The parameter is unsigned char because std::toupper is undefined for negative values, which a
// plain char may hold for bytes above 127.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The backend id is optional: a member without the property, or with one that is not a string,
// gets an empty id.
NetworkPlayer RecordOf(const realtime::RoomMember& member) {
    std::string backendId;
    if (const auto it = member.Props.find("PlayfabId"); it != member.Props.end()) {
        if (const auto* id = std::get_if<std::string>(&it->second)) backendId = *id;
    }
    return NetworkPlayer(member.IsLocal, member.IsMaster, member.Id, std::move(backendId), 0);
}

bool IsChinese(engine::SystemLanguage language) {
    return language == engine::SystemLanguage::Chinese || language == engine::SystemLanguage::ChineseSimplified ||
           language == engine::SystemLanguage::ChineseTraditional;
}

constexpr const char* kServiceProblem = "A room service problem forces a disconnect and a new connection";

}  // namespace

// The room properties shown to the lobby. JoinOrCreateRoom writes a value for each of them, and
// the filter of MatchMakingManager uses C0, C2 and C5, so the names have to agree in all three
// places.
const std::vector<std::string>& NetworkConnectionHandler::LobbyKeys() {
    static const std::vector<std::string> keys{"C1", "C0", "C2", "C3", "C4", "C5"};
    return keys;
}

// Throws when no client is installed. Code that can run without one, such as OnDestroy and
// PingBracketTime, asks IRoomClient::Current() and tests for null instead.
realtime::IRoomClient& NetworkConnectionHandler::Client() {
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client) throw std::logic_error("NetworkConnectionHandler: no room client is installed in this world");
    return *client;
}

void NetworkConnectionHandler::Awake() {
    InitSingleton(this, true);
    // A second handler stops here: it gets no callbacks, and m_registered stays false, so its
    // OnDestroy leaves the client alone.
    if (TryInstance() != this) return;
    Client().AddCallbacks(this);
    m_registered = true;
    InitializeRealtime();
}

void NetworkConnectionHandler::OnDestroy() {
    if (!m_registered) return;
    // The client may already be gone when the world is torn down, so a missing one is accepted
    // here.
    if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) client->RemoveCallbacks(this);
    m_registered = false;
}

// Prepares the client's settings before the first connection. They are edited through a reference,
// so a later Connect of the client works with the identifiers chosen here.
void NetworkConnectionHandler::InitializeRealtime() {
    realtime::IRoomClient& client = Client();
    // Every start measures the regions afresh.
    engine::Prefs::DeleteKey(realtime::IRoomClient::kBestRegionPref);
    realtime::ClientSettings& settings = client.Settings();
    // The asset is read only when neither identifier is set; values already in the settings win
    // over it.
    if (settings.AppIdRealtime.empty() && settings.AppIdAlternative.empty()) {
        try {
            const nlohmann::json json = engine::Assets::Current()->ReadJson(kClientSettingsAsset);
            settings.AppIdRealtime = json.value("AppIdRealtime", std::string());
            settings.AppIdAlternative = json.value("AppIdAlternative", std::string());
        } catch (const std::exception& e) {
            engine::LogError(std::string("Asset ") + kClientSettingsAsset + ": " + e.what());
        }
    }
    // 36 characters are the 32 hex digits and 4 hyphens of a GUID in text form. A wrong length is
    // logged, and the start goes on.
    if (settings.AppIdAlternative.size() != 36) {
        engine::LogError("Room service: the alternative application identifier is not a 36-character GUID");
    }
    // The flag is set here but not cleared, so once set it holds under another system language
    // too.
    if (IsChinese(engine::Device::Current()->systemLanguage)) GameSettings::SetIsAsianGuy(true);
    if (GameSettings::IsAsianGuy() && !settings.AppIdAlternative.empty()) settings.AppIdRealtime = settings.AppIdAlternative;
}

// --- completions ---------------------------------------------------------------------------

bool NetworkConnectionHandler::HasTargetAction(CurrentNetworkStates state) const {
    const auto it = m_targetActions.find(state);
    return it != m_targetActions.end() && it->second.Present();
}

void NetworkConnectionHandler::RegisterAction(CurrentNetworkStates state, Action callback) {
    // An empty callback leaves a waiting completion in place. OnJoinedLobby relies on this when it
    // calls ReConnect without a callback.
    if (!callback) return;
    StartRoutine(StoreAfterEndOfFrame(state, TargetAction{std::move(callback), {}}));
}

// Shares the table with the plain completions, so for one state an error completion and a plain
// one replace each other.
void NetworkConnectionHandler::RegisterErrorAction(CurrentNetworkStates state, ErrorAction callback) {
    // Stored even when absent: it then clears what waited there.
    StartRoutine(StoreAfterEndOfFrame(state, TargetAction{{}, std::move(callback)}));
}

// Counts itself as pending while it waits, so that IsStoredOrComing can see a registration that is
// not in the table yet. Of two registrations for one state, the one that lands last stays.
engine::Routine NetworkConnectionHandler::StoreAfterEndOfFrame(CurrentNetworkStates state, TargetAction action) {
    ++m_pendingRegistrations[state];
    co_await engine::WaitForEndOfFrame();
    // The count drops and the entry appears with no wait between them, so other code does not see
    // a moment when the registration is neither pending nor stored.
    --m_pendingRegistrations[state];
    m_targetActions[state] = std::move(action);
}

bool NetworkConnectionHandler::IsStoredOrComing(CurrentNetworkStates state) const {
    if (IsStored(state)) return true;
    const auto it = m_pendingRegistrations.find(state);
    return it != m_pendingRegistrations.end() && it->second > 0;
}

// Firing a state for which nothing waits has no effect, so callers need not check first.
void NetworkConnectionHandler::FireAction(CurrentNetworkStates state, int32_t code) {
    StartRoutine(FireAfterTwoEndOfFrames(state, code));
}

// Two frame ends, because a registration needs one. When both start in frame 10, the completion is
// stored at the end of frame 10 and run at the end of frame 11.
engine::Routine NetworkConnectionHandler::FireAfterTwoEndOfFrames(CurrentNetworkStates state, int32_t code) {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    const auto it = m_targetActions.find(state);
    if (it == m_targetActions.end() || !it->second.Present()) co_return;
    // A copy: the completion may register others, which lands in the table later anyway.
    const TargetAction action = it->second;
    try {
        // An entry holds either a completion that takes the code or a plain one, for which the
        // code is dropped.
        if (action.withCode) action.withCode(code);
        else action.plain();
    } catch (const std::exception& e) {
        engine::LogException(e);
        co_return;  // kept for the next firing of its state
    }
    // Removed after the run, so a second firing of the state finds nothing. A registration made by
    // the completion itself is still waiting for its frame end and is not erased here.
    m_targetActions.erase(state);
}

// --- operations ----------------------------------------------------------------------------

void NetworkConnectionHandler::ShowLoading(const char* term, float percentage) {
    WindowController* controller = WindowController::TryInstance();
    if (!controller || !controller->IsReady()) return;
    if (auto* window = controller->GetWindow<LoadingWindow>(true)) {
        window->UpdateLoadingWindowData(platform::services::Localization::Translate(term), percentage, false);
    }
}

// Moves the client between the real service and its offline simulation. Leaving offline mode ends
// the simulated session first; going offline is refused while a real connection is up, so
// SetOfflineMode disconnects before it calls this.
void NetworkConnectionHandler::SwitchOfflineMode(bool offline) {
    realtime::IRoomClient& client = Client();
    if (client.OfflineMode() == offline) return;
    if (client.IsConnected()) {
        if (!client.OfflineMode()) {
            engine::LogError("Room service: offline mode cannot be switched on while connected");
            return;
        }
        // Ending the simulated session is ours, not a lost connection.
        ++m_quietDisconnects;
        client.Disconnect();
    }
    client.SetOfflineMode(offline);
    // Offline, the client is at once in its simulated service.
    if (offline) client.Connect(GameSettings::networkVersion());
}

// Completes when the client is in the lobby. Already there, it fires its own completion; otherwise
// OnJoinedLobby does. It leaves offline mode first, so each caller ends up on the real service.
void NetworkConnectionHandler::Connect(Action callback) {
    SwitchOfflineMode(false);
    realtime::IRoomClient& client = Client();
    if (client.InLobby()) {
        RegisterAction(CurrentNetworkStates::Online, std::move(callback));
        m_currentNetworkState = CurrentNetworkStates::Online;
        FireAction(CurrentNetworkStates::Online);
        return;
    }
    ShowLoading("MainMenu/Information/RoomConnection/ConnectingToServer", 10.0f);
    RegisterAction(CurrentNetworkStates::Online, std::move(callback));
    // A connection is already being made; its arrival in the lobby will run the completion just
    // registered.
    if (m_currentNetworkState == CurrentNetworkStates::Connecting) return;
    // Connected but not in the lobby: no second connection is opened, and the completion waits for
    // the next OnJoinedLobby.
    if (client.IsConnected()) {
        engine::LogWarning("Room service: Connect while in a room waits for the lobby");
        return;
    }
    client.Connect(GameSettings::networkVersion());
    m_currentNetworkState = CurrentNetworkStates::Connecting;
}

// While connected, the completion is fired later, on the way through OnDisconnected. Without a
// connection no callback will come, so the method fires the state itself.
void NetworkConnectionHandler::Disconnect(Action callback) {
    realtime::IRoomClient& client = Client();
    if (client.IsConnected()) {
        m_currentNetworkState = CurrentNetworkStates::Disconnecting;
        RegisterAction(CurrentNetworkStates::Disconnected, std::move(callback));
        client.Disconnect();
        return;
    }
    m_currentNetworkState = CurrentNetworkStates::Disconnected;
    RegisterAction(CurrentNetworkStates::Disconnected, std::move(callback));
    FireAction(CurrentNetworkStates::Disconnected);
    if (IsStored(CurrentNetworkStates::OfflineMode)) SwitchOfflineMode(true);
    // Lets a waiting SetOfflineMode finish although there was nothing to disconnect. Disconnected
    // is fired before it because the completion SetOfflineMode leaves there does the switch
    // itself.
    FireAction(CurrentNetworkStates::OfflineMode);
}

// Connects from the completion of Disconnect, once the old connection is down. Without a callback,
// a completion already waiting for Online stays and runs on the new connection.
void NetworkConnectionHandler::ReConnect(Action callback) {
    const engine::Ref<NetworkConnectionHandler> self(this);
    Disconnect([self, callback = std::move(callback)] {
        if (self) self->Connect(callback);
    });
}

// Two completions work together here: the caller's waits under OfflineMode, and an inner one under
// Disconnected switches the client once the real connection has ended.
void NetworkConnectionHandler::SetOfflineMode(Action callback) {
    if (Client().OfflineMode()) {
        m_currentNetworkState = CurrentNetworkStates::OfflineMode;
        RegisterAction(CurrentNetworkStates::OfflineMode, std::move(callback));
        FireAction(CurrentNetworkStates::OfflineMode);
        return;
    }
    ShowLoading("MainMenu/Information/RoomConnection/ConnectingToServer", 10.0f);
    RegisterAction(CurrentNetworkStates::OfflineMode, std::move(callback));
    const engine::Ref<NetworkConnectionHandler> self(this);
    Disconnect([self] {
        if (self) self->SwitchOfflineMode(true);
    });
}

// Shared check before a room request: the client has to be connected and not in a room already.
bool NetworkConnectionHandler::CanSendRoomRequest() const {
    const realtime::IRoomClient& client = Client();
    return client.IsConnected() && !client.InRoom();
}

// Handles a request that could not be sent: drop the connection, make sure offline mode is off,
// then tell the caller. The caller is told last, so a retry from its error handler starts from a
// clean disconnect.
void NetworkConnectionHandler::FailUnsent(Action afterDisconnect) {
    m_currentNetworkState = CurrentNetworkStates::JoiningOrCreatingRoomFailed;
    const engine::Ref<NetworkConnectionHandler> self(this);
    Disconnect([self, afterDisconnect = std::move(afterDisconnect)] {
        engine::Log(kServiceProblem);
        if (self) self->SwitchOfflineMode(false);
        if (afterDisconnect) afterDisconnect();
    });
}

// Expects the client to be connected already; unlike the join methods it does not call Connect
// itself. Callers run it from a completion of Connect or SetOfflineMode.
void NetworkConnectionHandler::JoinOrCreateRoom(const std::string& roomName, const std::string& mapSceneName,
                                                int32_t maxPlayers, GameModeTypes mode, bool isPrivate, Action result,
                                                Action error) {
    ShowLoading("MainMenu/Information/RoomConnection/CreatingRoom", 70.0f);
    // JoinRoom changes names the same way, so "room12345" and "Room12345" both mean ROOM12345.
    const std::string name = Upper(roomName);
    GameSettings::PlayingMapName() = mapSceneName;
    m_currentNetworkState = CurrentNetworkStates::JoiningOrCreatingRoom;
    // Read before the move below, which may leave error empty.
    const bool hasError = static_cast<bool>(error);
    RegisterAction(CurrentNetworkStates::JoiningOrCreatingRoomSuccess, std::move(result));
    RegisterAction(CurrentNetworkStates::JoiningOrCreatingRoomFailed, std::move(error));

    // Without a backend layer the room is still made, with Elo 0.
    const auto* local = PlayerService::Local::BackendLocalLayer::TryInstance();
    const realtime::PropertyBatch properties{
        {"C1", mapSceneName},
        {"C0", static_cast<uint8_t>(mode)},
        {"C2", int32_t{isPrivate ? 1 : 0}},
        {"C3", Ping()},
        {"C4", true},
        {"C5", local ? local->Elo() : int32_t{0}},
    };
    realtime::RoomOptions options;
    // Limited before the narrowing to 8 bits: 300 becomes 255, while a bare cast would give 44.
    options.MaxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers, 0, 255));
    options.IsOpen = true;
    options.IsVisible = true;
    options.CleanupCacheOnLeave = true;
    options.LobbyKeys = LobbyKeys();
    if (!CanSendRoomRequest()) {
        const engine::Ref<NetworkConnectionHandler> self(this);
        FailUnsent([self, hasError] {
            // Fires only for an error completion of this call. An empty one was not stored, so the
            // entry under this state could belong to an earlier call.
            if (self && hasError) self->FireAction(CurrentNetworkStates::JoiningOrCreatingRoomFailed);
        });
        return;
    }
    Client().JoinOrCreateRoom(name, options, properties);
}

// Common path of both join methods. The join completions are registered once Connect has finished,
// just before the request, so their states are not touched while the connection is being made.
void NetworkConnectionHandler::JoinWhenOnline(std::function<void()> request, Action result, ErrorAction error) {
    const engine::Ref<NetworkConnectionHandler> self(this);
    Connect([self, request = std::move(request), result = std::move(result), error = std::move(error)] {
        if (!self) return;
        self->RegisterAction(CurrentNetworkStates::JoinRoomSuccess, result);
        // The error version is used because the caller needs the service's code, which
        // OnJoinRoomFailed passes on.
        self->RegisterErrorAction(CurrentNetworkStates::JoinRoomFailed, error);
        self->ShowLoading("MainMenu/Information/RoomConnection/JoiningRoom", 50.0f);
        if (!self->CanSendRoomRequest()) {
            // Nothing was sent, so no service callback will report it. The error is called
            // directly with kCannotSendCode, by which a caller can tell this case from an answer
            // of the service.
            self->FailUnsent([error] {
                if (error) error(kCannotSendCode);
            });
            return;
        }
        request();
    });
}

void NetworkConnectionHandler::JoinRoom(const std::string& roomName, Action result, ErrorAction error) {
    const std::string name = Upper(roomName);
    // The name is captured by value, as the request runs frames later, after this call has
    // returned.
    JoinWhenOnline([name] { Client().JoinRoom(name); }, std::move(result), std::move(error));
}

void NetworkConnectionHandler::JoinRandomRoom(const std::string& filter, Action result, ErrorAction error) {
    // One lobby of the filter kind serves every room this handler makes.
    JoinWhenOnline([filter] { Client().JoinRandomRoom(filter); }, std::move(result), std::move(error));
}

void NetworkConnectionHandler::RefreshRoom(RoomListAction result, bool /*final*/) {
    const engine::Ref<NetworkConnectionHandler> self(this);
    Connect([self, result = std::move(result)] {
        if (!self) return;
        self->m_roomListResult = result;
        // A newer refresh replaces one still running, so the reading starts over and only the
        // newer result is called.
        self->StopRoutine(self->m_roomListRoutine);
        self->m_roomListRoutine = self->StartRoutine(self->RoomListRoutine());
    });
}

// Reads the room list until it is not empty or kRoomListReads reads are done. If that were 3, it
// would read three times, wait once more after the third and leave the loop. The result is called
// in either case, with an empty list when no room showed up.
engine::Routine NetworkConnectionHandler::RoomListRoutine() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(kRoomListReadDelay);
    m_refreshingRoom = true;
    int32_t attempts = 0;
    m_availableRooms = Client().RoomList();
    while (m_availableRooms.empty()) {
        co_await engine::WaitForSeconds(kRoomListReadDelay);
        if (++attempts >= kRoomListReads) break;
        m_availableRooms = Client().RoomList();
    }
    co_await engine::WaitForEndOfFrame();
    // Cleared before the result runs, so a refresh started from there does not try to stop the
    // routine it is called from.
    m_roomListRoutine = {};
    m_refreshingRoom = false;
    if (m_roomListResult) {
        // Runs from a copy, so the function stays alive even if the member is assigned during the
        // call.
        const RoomListAction result = m_roomListResult;
        result(m_availableRooms, CountOfPlayers());
    }
}

int32_t NetworkConnectionHandler::Ping() { return Client().RoundTripTime(); }

// Turns the current ping into the time a search may last before it creates its own room. Without a
// client the ping counts as 0 instead of throwing as Ping does.
float NetworkConnectionHandler::PingBracketTime() {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    const float ping = client ? static_cast<float>(client->RoundTripTime()) : 0.0f;
    return Settings<NetworkLobbySettings>::Instance().Data.GetWaitTime(ping);
}

int32_t NetworkConnectionHandler::CountOfPlayers() const { return Client().CountOfPlayers(); }
int32_t NetworkConnectionHandler::CountOfPlayersInRooms() const { return Client().CountOfPlayersInRooms(); }
int32_t NetworkConnectionHandler::CountOfPlayersOnMaster() const { return Client().CountOfPlayersOnMaster(); }
// Upper case for callers; OnJoinedLobby compares the region in lower case.
std::string NetworkConnectionHandler::CloudRegion() const { return Upper(Client().CloudRegion()); }

// --- service callbacks ---------------------------------------------------------------------

void NetworkConnectionHandler::OnJoinedLobby() {
    realtime::IRoomClient& client = Client();
    if (client.OfflineMode()) return;  // the simulated service has no lobby of its own
    realtime::ClientSettings& settings = client.Settings();
    // Moves the player to the alternative application when the service put them in the target
    // region. This happens at most once per change: after the assignment both identifiers are
    // equal, so the next lobby fails this test and there is no reconnect loop.
    if (Lower(client.CloudRegion()) == m_targetRegionToChange && !settings.AppIdAlternative.empty() &&
        settings.AppIdRealtime != settings.AppIdAlternative) {
        settings.AppIdRealtime = settings.AppIdAlternative;
        GameSettings::SetIsAsianGuy(true);
        // The caller's pending Online completion stays: it runs once the new connection is online.
        ReConnect();
        return;
    }
    // A lobby reached within the frame of the Connect call still completes it: the firing looks
    // after the registration has landed.
    if (!IsStoredOrComing(CurrentNetworkStates::Online)) return;
    SwitchOfflineMode(false);
    m_currentNetworkState = CurrentNetworkStates::Online;
    FireAction(CurrentNetworkStates::Online);
    // Sent at once, so listeners hear of the lobby before the completion fired above has run.
    EventManager::Send(EventMainMenuOnJoinedLobby::Create());
}

void NetworkConnectionHandler::OnDisconnected(const std::string& cause) {
    // One of our own switches out of offline mode; see SwitchOfflineMode.
    if (m_quietDisconnects > 0) {
        --m_quietDisconnects;
        return;
    }
    engine::LogWarning("Disconnected from the room service: " + cause);
    StartRoutine(WaitForDisconnectFromRealtimeAction());
}

// Decides whether a disconnect was asked for or is a loss. A waiting Disconnected completion marks
// a request, a waiting OfflineMode one a switch to offline play; without either the connection was
// lost.
engine::Routine NetworkConnectionHandler::WaitForDisconnectFromRealtimeAction() {
    // Gives the registrations made in the frame of the disconnect time to land; read earlier, a
    // requested disconnect could look like a loss.
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    const bool requested = IsStored(CurrentNetworkStates::Disconnected);
    if (requested) {
        m_currentNetworkState = CurrentNetworkStates::Disconnected;
        FireAction(CurrentNetworkStates::Disconnected);
        EventManager::Send(EventMainMenuOnDisconnectedFromRealtime::Create(false));
    }
    // Both parts can run for one disconnect: SetOfflineMode leaves a completion under each state,
    // and the Disconnected one is fired first because it does the switch.
    if (IsStored(CurrentNetworkStates::OfflineMode)) {
        m_currentNetworkState = CurrentNetworkStates::OfflineMode;
        FireAction(CurrentNetworkStates::OfflineMode);
        EventManager::Send(EventMainMenuOnDisconnectedFromRealtime::Create(true));
        co_return;
    }
    // A disconnect someone asked for is not a lost connection.
    if (requested) co_return;
    co_await engine::WaitForSeconds(0.5f);
    // Counts the losses. With a maximum of 3, the third sends the extra event and the count starts
    // again from 0.
    if (++m_connectionAttemptCount >= m_maximumConnectionAttempt) {
        EventManager::Send(EventConnectionAttemptReach::Create());
        m_connectionAttemptCount = 0;
    }
    EventManager::Send(EventMainMenuOnDisconnectedFromRealtime::Create(false));
}

void NetworkConnectionHandler::OnJoinedRoom() {
    // The attempt is decided, so the completion for the other outcome is dropped; otherwise a
    // later failure could run it.
    m_targetActions.erase(CurrentNetworkStates::JoinRoomFailed);
    FireAction(CurrentNetworkStates::JoinRoomSuccess);
    EventManager::Send(EventMainMenuOnJoinedRoom::Create());
}

void NetworkConnectionHandler::OnJoinRoomFailed(int32_t code, const std::string& message) {
    engine::LogWarning("Joining a room failed (" + std::to_string(code) + "): " + message);
    m_targetActions.erase(CurrentNetworkStates::JoinRoomSuccess);
    // Hands the service's code to the error completion registered by JoinWhenOnline.
    FireAction(CurrentNetworkStates::JoinRoomFailed, code);
    EventManager::Send(EventMainMenuOnRealtimeJoinRoomFailed::Create(code));
}

// A random join shares its completion states with a join by name, so both failures take the same
// path.
void NetworkConnectionHandler::OnJoinRandomFailed(int32_t code, const std::string& message) { OnJoinRoomFailed(code, message); }

void NetworkConnectionHandler::OnCreatedRoom() {
    FireAction(CurrentNetworkStates::JoiningOrCreatingRoomSuccess);
    EventManager::Send(EventMainMenuOnCreatedRoom::Create());
}

void NetworkConnectionHandler::OnCreateRoomFailed(int32_t code, const std::string& message) {
    engine::LogWarning("Creating a room failed (" + std::to_string(code) + "): " + message);
    // This completion is a plain one and gets no code; the code goes out with the event below.
    FireAction(CurrentNetworkStates::JoiningOrCreatingRoomFailed);
    EventManager::Send(EventMainMenuOnRealtimeCreateRoomFailed::Create(code));
}

void NetworkConnectionHandler::OnLeftRoom() { EventManager::Send(EventMainMenuOnLeftRoom::Create()); }

void NetworkConnectionHandler::OnMasterClientSwitched(const realtime::RoomMember& newMaster) {
    // The record is a local that ends with this method, and the event is created from its address.
    // The two member callbacks below work the same way.
    NetworkPlayer record = RecordOf(newMaster);
    EventManager::Send(EventMainMenuOnMasterSwitch::Create(&record));
}

void NetworkConnectionHandler::OnPlayerEnteredRoom(const realtime::RoomMember& member) {
    NetworkPlayer record = RecordOf(member);
    EventManager::Send(EventMainMenuOnNetworkPlayerConnected::Create(&record));
}

void NetworkConnectionHandler::OnPlayerLeftRoom(const realtime::RoomMember& member) {
    NetworkPlayer record = RecordOf(member);
    EventManager::Send(EventMainMenuOnNetworkPlayerDisconnected::Create(&record));
}
