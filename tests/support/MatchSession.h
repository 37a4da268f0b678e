#pragma once
// One to three game clients in one match room on a real map, each world holding the match scene
// the app builds (MatchScene::Build of Harbor) with the test's lobby tuning record and mode.
//
//   MatchSession match(2);                 // client 0 creates the room, the others join it
//   match.EnterAll();                      // every client in the room, in order
//   match.BuildScene(0); match.BuildScene(1);
//   match.StartHandshake(0);               // the scene's backend bridge starts
//   match.StepUntil([&] { return match.Probe(0).joined.size() == 1; });
//
// Between steps the test thread may read what each client's probe saw; game code runs inside
// match.Run(i, ...), on that client's thread.
#include "boot/MatchScene.h"
#include "core/GameEnums.h"
#include "platform/engine/Script.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

class GameNetworkManager;
class GameModeBase;
class EventPlayerJoinRoom;
class EventScreenChange;
class EventMasterChange;
class EventRequestPlayerStats;
class EventPlayerDisconnect;
class EventNewPlayerDataUpdate;
class EventPlayerJoinTeam;
class EventChatMessageSend;
class EventBombExploded;

namespace torvex::test {

// What one client's bus carried during the match, by message.
class SessionProbe : public engine::Script {
public:
    std::vector<int32_t> joined;           // EventPlayerJoinRoom: player ids
    std::vector<std::string> screens;      // EventScreenChange: screen names
    std::vector<int32_t> masters;          // EventMasterChange: the new master's id, 0 without a record
    std::vector<int32_t> statRequests;     // EventRequestPlayerStats: requester ids
    std::vector<int32_t> disconnects;      // EventPlayerDisconnect: player ids
    std::vector<std::string> disconnectNames;
    int32_t dataUpdates = 0;               // EventNewPlayerDataUpdate
    std::vector<std::pair<int32_t, int32_t>> teams;  // EventPlayerJoinTeam: (player, team)
    std::vector<std::string> chat;         // EventChatMessageSend: the text
    int32_t bombExplosions = 0;            // EventBombExploded

protected:
    void Awake() override;

private:
    void OnJoin(EventPlayerJoinRoom& m);
    void OnScreen(EventScreenChange& m);
    void OnMaster(EventMasterChange& m);
    void OnStats(EventRequestPlayerStats& m);
    void OnLeave(EventPlayerDisconnect& m);
    void OnData(EventNewPlayerDataUpdate& m);
    void OnTeam(EventPlayerJoinTeam& m);
    void OnChat(EventChatMessageSend& m);
    void OnBomb(EventBombExploded& m);
};

struct MatchSessionOptions {
    // Seconds the master waits after its own announcement before it reopens the room.
    float delayAfterMapOpened = 2.0f;
    GameModeTypes mode = GameModeTypes::TDM;
    uint8_t maxPlayers = 4;
    // The room service's clock runs on the clients' game time instead of the steady clock, so
    // network-timed rules (the round clock) follow the stepped frames.
    bool networkTimeFollowsFrames = false;
    // The mode asset the scene's controller copies; none: a fresh one of `mode`.
    std::shared_ptr<GameModeBase> modeAsset;
    // What the loading scene would have left for the match, on the client's thread right before
    // its match scene is built (data managers, settings).
    std::function<void(int client, engine::World&)> beforeScene;
    // Each client logs in an account of its own on the shared backend (device "match-device-<i>")
    // and enters the room authenticated as it, so the backend pays the matches the room server's
    // ledger saw. Without it the members name themselves "player-<i>" and nothing is paid.
    bool logIn = false;
};

class MatchSession {
public:
    explicit MatchSession(int clients, MatchSessionOptions options = {});
    ~MatchSession();

    MultiClientFixture& Clients() { return *m_fixture; }
    realtime::RoomServer& Server() { return m_fixture->Rooms().Server(); }
    int ClientCount() const { return m_fixture->ClientCount(); }
    void Run(int client, const std::function<void(engine::World&)>& fn) { m_fixture->Run(client, fn); }
    void StepFrames(int frames) { m_fixture->StepFrames(frames); }
    void StepSeconds(float seconds);
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames = 600) {
        return m_fixture->StepUntil(predicate, maxFrames);
    }
    engine::LogCapture& Logs(int client) { return m_fixture->Logs(client); }

    // Connects the client and has it create (client 0) or join the room "Match"; steps until it is in.
    // Dispatch pauses as the room is joined, as the scene loader has it, so what the room keeps for a
    // joiner waits for its scene.
    // A client entered before StartHandshake(0) counts as a lobby player (it entered in the
    // pre-match phase).
    void EnterRoom(int client);
    void EnterAll();
    // Builds the match scene on the client with incoming dispatch paused, as the scene loader does.
    void BuildScene(int client);
    // Starts the backend bridge of the scene (BackendGameManager): it resumes dispatch; a master or
    // lobby player announces at once, a late joiner asks for the snapshot every 3 s.
    void StartHandshake(int client);
    // Every client in the room with its scene and handshake, stepped until each has seen every
    // join announced; false when that never happens.
    bool StartAll();

    // What the client's scene builder made (by BuildScene).
    const MatchSceneObjects& Scene(int client) const { return m_scenes.at(static_cast<size_t>(client)); }
    // The client's session and probe (made by BuildScene); read between steps, or use in Run.
    GameNetworkManager& Session(int client) { return *m_sessions.at(static_cast<size_t>(client)); }
    SessionProbe& Probe(int client) { return *m_probes.at(static_cast<size_t>(client)); }
    bool IsLobbyPlayer(int client) const { return m_lobby.at(static_cast<size_t>(client)); }
    // The backend id the client's member publishes: its account's, or "player-<i>" without logIn.
    std::string PlayerId(int client) const;
    // The client's session ticket on the shared backend (logIn only), for the test's checks.
    const std::string& Ticket(int client) const { return m_tickets.at(static_cast<size_t>(client)); }

    // fn(session) on the client's thread, its result handed back.
    template <class F>
    auto On(int client, F fn) {
        using R = decltype(fn(Session(client)));
        if constexpr (std::is_void_v<R>) {
            Run(client, [&](engine::World&) { fn(Session(client)); });
        } else {
            std::optional<R> result;
            Run(client, [&](engine::World&) { result.emplace(fn(Session(client))); });
            return std::move(*result);
        }
    }

    // Everything the room server sends the client from now on arrives that many of the client's
    // frames late (0: at once again); what is already on its way keeps its time.
    void DelayDeliveryTo(int client, int frames);

    // The room client of a world.
    realtime::InProcessRoomClient& RoomClient(int client) { return m_fixture->Rooms().Client(client); }

private:
    MatchSessionOptions m_options;
    // Outlive the worlds whose room clients call them.
    std::vector<std::unique_ptr<realtime::IRoomCallbacks>> m_pauseOnJoin;
    std::unique_ptr<MultiClientFixture> m_fixture;
    std::vector<GameNetworkManager*> m_sessions;
    std::vector<SessionProbe*> m_probes;
    std::vector<MatchSceneObjects> m_scenes;
    std::vector<bool> m_lobby;
    std::vector<std::string> m_playerIds;  // logIn only
    std::vector<std::string> m_tickets;
    std::vector<realtime::AuthValues> m_auths;
    bool m_started = false;
};

}  // namespace torvex::test
