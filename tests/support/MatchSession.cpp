/*
 * Takes several clients from login through one shared room into a match scene, and records the
 * events each world raises. The constructor logs the clients in, EnterRoom connects one and
 * creates or joins the room, BuildScene sets up its scene with the bridge asleep, and
 * StartHandshake wakes that bridge. Those steps must come in that order for a client, and client 0
 * must enter first because it creates the room. Per-client state sits in vectors indexed by client
 * number, and work on a world goes through Run to its own thread.
 */
#include "tests/support/MatchSession.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventChatMessageSend.h"
#include "core/events/EventMasterChange.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventRequestPlayerStats.h"
#include "core/events/EventScreenChange.h"
#include "backend/BackendGameManager.h"
#include "combat/DamageManager.h"
#include "boot/MatchScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/SettingsInitter.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "services/QualityManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/realtime/InProcessRoomClient.h"

namespace torvex::test {

void SessionProbe::Awake() {
    EventManager::RegisterHandler<EventPlayerJoinRoom>(this, &SessionProbe::OnJoin);
    EventManager::RegisterHandler<EventScreenChange>(this, &SessionProbe::OnScreen);
    EventManager::RegisterHandler<EventMasterChange>(this, &SessionProbe::OnMaster);
    EventManager::RegisterHandler<EventRequestPlayerStats>(this, &SessionProbe::OnStats);
    EventManager::RegisterHandler<EventPlayerDisconnect>(this, &SessionProbe::OnLeave);
    EventManager::RegisterHandler<EventNewPlayerDataUpdate>(this, &SessionProbe::OnData);
    EventManager::RegisterHandler<EventPlayerJoinTeam>(this, &SessionProbe::OnTeam);
    EventManager::RegisterHandler<EventChatMessageSend>(this, &SessionProbe::OnChat);
    EventManager::RegisterHandler<EventBombExploded>(this, &SessionProbe::OnBomb);
}

void SessionProbe::OnJoin(EventPlayerJoinRoom& m) { joined.push_back(m.PlayerJoinData().PlayerId()); }
void SessionProbe::OnScreen(EventScreenChange& m) { screens.push_back(m.ScreenName()); }
// A change without a network player is recorded as 0.
void SessionProbe::OnMaster(EventMasterChange& m) { masters.push_back(m.NetworkPlayer() ? m.NetworkPlayer()->PlayerID() : 0); }
void SessionProbe::OnStats(EventRequestPlayerStats& m) { statRequests.push_back(m.PlayerId()); }
void SessionProbe::OnLeave(EventPlayerDisconnect& m) {
    // Both lists grow together, so the same index in each describes the same departure.
    disconnects.push_back(m.PlayerDisconnectedData().PlayerActorId());
    disconnectNames.push_back(m.PlayerDisconnectedData().PlayerName());
}
void SessionProbe::OnData(EventNewPlayerDataUpdate&) { ++dataUpdates; }
void SessionProbe::OnTeam(EventPlayerJoinTeam& m) {
    teams.emplace_back(m.PlayerJoinTeamData().PlayerID(), static_cast<int32_t>(m.PlayerJoinTeamData().TargetTeam()));
}
void SessionProbe::OnChat(EventChatMessageSend& m) { chat.push_back(m.MessageInfo().Message); }
void SessionProbe::OnBomb(EventBombExploded&) { ++bombExplosions; }

namespace {

// Every client steps in lockstep from the same start, so each world's unscaled time is the same
// clock; a call from outside any world reads the last value a world gave.
realtime::RoomServerOptions RoomOptions(const MatchSessionOptions& options) {
    realtime::RoomServerOptions rooms;
    if (!options.networkTimeFollowsFrames) return rooms;
    // Shared by the copies of the clock and atomic, since clients on different threads may ask for
    // the time at once.
    auto last = std::make_shared<std::atomic<double>>(0.0);
    rooms.Clock = [last] {
        if (engine::World::Current()) {
            // At an unscaled time of 2.5 the clock reads 102.5.
            const double now = 100.0 + static_cast<double>(engine::Time::unscaledTime());
            double seen = last->load();
            // A failed exchange reloads seen, so the loop ends once the stored time is at least
            // now, whichever thread raised it.
            while (now > seen && !last->compare_exchange_weak(seen, now)) {
            }
            // A world slightly behind gets the later value: with 102.5 stored, a reading of 102.4
            // returns 102.5, so the clock does not run backwards.
            return std::max(now, seen);
        }
        // Reads 0 until some world has asked for the time.
        return last->load();
    };
    return rooms;
}

// Stops the message queue inside the join callback itself, without waiting for EnterRoom to notice
// that the client is in the room.
class PauseOnJoin : public realtime::IRoomCallbacks {
public:
    explicit PauseOnJoin(realtime::IRoomClient& client) : m_client(client) {}
    void OnJoinedRoom() override { m_client.SetMessageQueueRunning(false); }

private:
    realtime::IRoomClient& m_client;
};

}  // namespace

MatchSession::MatchSession(int clients, MatchSessionOptions options)
    : m_options(options),
      m_fixture(std::make_unique<MultiClientFixture>(clients, platform::backend::LocalBackendOptions{}, RoomOptions(options))),
      m_sessions(static_cast<size_t>(clients), nullptr),
      m_probes(static_cast<size_t>(clients), nullptr),
      m_scenes(static_cast<size_t>(clients)),
      m_lobby(static_cast<size_t>(clients), false) {
    // Without login the id, ticket and authentication lists stay empty, and PlayerId makes up a
    // name such as player-2 for client 2.
    if (!options.logIn) return;
    for (int i = 0; i < clients; ++i) {
        // The index in the device id gives each client an account of its own.
        const auto login = m_fixture->LogInDevice(i, "match-device-" + std::to_string(i));
        if (!login) throw std::runtime_error("Client " + std::to_string(i) + " could not log in");
        m_playerIds.push_back(login->PlayerId);
        m_tickets.push_back(login->SessionTicket);
        m_auths.push_back(m_fixture->RoomAuthentication(*login));
    }
}

std::string MatchSession::PlayerId(int client) const {
    return m_options.logIn ? m_playerIds.at(static_cast<size_t>(client)) : "player-" + std::to_string(client);
}

MatchSession::~MatchSession() = default;

void MatchSession::StepSeconds(float seconds) {
    // Adding a half before the cast rounds to the nearest frame: a quotient of 59.9999 gives 60
    // frames, not 59.
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    m_fixture->StepFrames(frames);
}

void MatchSession::EnterRoom(int client) {
    Run(client, [&](engine::World&) {
        realtime::InProcessRoomClient& room = RoomClient(client);
        // The room client is handed a raw pointer, so the session keeps the callback object alive
        // in m_pauseOnJoin.
        m_pauseOnJoin.push_back(std::make_unique<PauseOnJoin>(room));
        room.AddCallbacks(m_pauseOnJoin.back().get());
        // Callbacks, member properties and authentication are all in place before Connect, so the
        // connection starts with them.
        room.SetLocalMemberProperties({{"PlayfabId", PlayerId(client)}});
        if (m_options.logIn) room.SetAuthValues(m_auths.at(static_cast<size_t>(client)));
        room.Connect("1.0");
    });
    // The wait steps every client, so those already in the room move on by the same frames.
    if (!StepUntil([&] { return RoomClient(client).InLobby(); }, 300)) {
        throw std::runtime_error("Client " + std::to_string(client) + " never reached the lobby");
    }
    Run(client, [&](engine::World&) {
        realtime::InProcessRoomClient& room = RoomClient(client);
        if (client == 0) {
            realtime::RoomOptions options;
            options.MaxPlayers = m_options.maxPlayers;
            // The mode, as the connection handler publishes it with a new room.
            room.CreateRoom("Match", options, {{"C0", static_cast<uint8_t>(m_options.mode)}});
        } else {
            room.JoinRoom("Match");
        }
    });
    if (!StepUntil([&] { return RoomClient(client).InRoom(); }, 300)) {
        throw std::runtime_error("Client " + std::to_string(client) + " never entered the room");
    }
    // A client that enters before the first StartHandshake is marked as a lobby member; one that
    // enters later is a late joiner.
    m_lobby.at(static_cast<size_t>(client)) = !m_started;
}

void MatchSession::EnterAll() {
    for (int i = 0; i < ClientCount(); ++i) EnterRoom(i);
}

bool MatchSession::StartAll() {
    EnterAll();
    // Separate loops, so every client is in the room before any scene is built, and every scene is
    // built before any handshake starts.
    for (int i = 0; i < ClientCount(); ++i) BuildScene(i);
    for (int i = 0; i < ClientCount(); ++i) StartHandshake(i);
    const size_t n = static_cast<size_t>(ClientCount());
    return StepUntil([&] {
        for (int i = 0; i < ClientCount(); ++i)
            if (Probe(i).joined.size() != n) return false;
        return true;
    });
}

void MatchSession::BuildScene(int client) {
    Run(client, [&](engine::World&) {
        realtime::InProcessRoomClient& room = RoomClient(client);
        // Set here as well, so the queue is stopped during the build whatever happened since the
        // join.
        room.SetMessageQueueRunning(false);
        // The authored settings, as the loading scene leaves them, with the test's lobby and mode.
        if (!SettingsInitter::TryInstance()) SettingsList::AddSettingsInitter();
        if (!QualityManager::TryInstance()) SceneList::AddMatchServices();
        auto lobby = std::make_shared<NetworkLobbySettings>();
        lobby->Data.SetDelayAfterMapOpened(m_options.delayAfterMapOpened);
        lobby->IsLobbyPlayer = IsLobbyPlayer(client);
        // The old instance goes first so that this client's delay and lobby flag take effect.
        Settings<NetworkLobbySettings>::DestroyInstance();
        Settings<NetworkLobbySettings>::Init(lobby, true);
        Settings<GameModeSettings>::Instance()._selectedGameMode = m_options.mode;
        GameSettings::PlayingMapName() = "Harbor";
        m_probes.at(static_cast<size_t>(client)) = engine::GameObject::Create("SessionProbe")->AddComponent<SessionProbe>();
        // The hook sees the settings, map name and probe in place, but runs before the mode asset
        // is chosen and the scene is built.
        if (m_options.beforeScene) m_options.beforeScene(client, engine::World::Get());

        // A mode asset given in the options is one object used for every client's scene; a damage
        // manager is added to it only if it has none.
        std::shared_ptr<GameModeBase> asset = m_options.modeAsset ? m_options.modeAsset : GameModeBase::Create(m_options.mode);
        if (!asset->_damageManager) asset->_damageManager = std::make_shared<DamageManager>();
        const MatchSceneObjects built = MatchScene::Build("Harbor", {.Mode = asset});
        // The bridge starts the handshake with its first frame; StartHandshake lets it.
        built.Bridge->GetGameObject()->SetActive(false);
        m_scenes.at(static_cast<size_t>(client)) = built;
        m_sessions.at(static_cast<size_t>(client)) = built.Session;
    });
}

void MatchSession::DelayDeliveryTo(int client, int frames) {
    // The delay is set for the connection id the client has at the time of this call.
    Server().SetLatencyFrames(RoomClient(client).ConnectionId(), frames);
}

void MatchSession::StartHandshake(int client) {
    // Set by the first handshake and not cleared here, so clients entering from now on are not
    // marked as lobby members.
    m_started = true;
    // BuildScene must have run for this client, since the bridge comes from its stored scene.
    Run(client, [&](engine::World&) { m_scenes.at(static_cast<size_t>(client)).Bridge->GetGameObject()->SetActive(true); });
}

}  // namespace torvex::test
