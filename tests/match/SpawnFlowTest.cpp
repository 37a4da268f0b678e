// The local player's respawn countdown and requests, and the placing of other players' avatars,
// in a room of the in-process room service on the authored Harbor map.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/events/EventLoadingProgress.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/BasicSpawnManager.h"
#include "match/CharacterPoolingManager.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/KillcamManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "match/SpawnPoint.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MatchWorld.h"

namespace {

using realtime::IRoomClient;
using torvex::test::BusRecorder;
using torvex::test::MatchWorld;

// The world's room client, recording the calls the game sends (with the game time) and losing
// the ones named in Lost, as a bad link would.
class RecordingRoomClient final : public IRoomClient {
public:
    // The server pointer is shared: the fixture passes the same one to the second member's client,
    // which is what lets the two meet in one room.
    explicit RecordingRoomClient(std::shared_ptr<realtime::RoomServer> server) : m_inner(std::move(server)) {}

    // Time is the game clock at the moment of the call, so tests compare it with engine::Time
    // readings of their own and not with the room's Time().
    struct Sent {
        std::string Name;
        float Time;
    };
    std::vector<Sent> Calls;
    // Matched against the whole call name. A test may change it mid-match, and calls sent from
    // then on follow the new set.
    std::set<std::string> Lost;

    // Times come back in sending order, so index 0 is the earliest call since Calls was last
    // cleared and neighbours can be subtracted to get intervals. The result is empty when nothing
    // by that name was sent, which the tests use as their "not yet" condition.
    std::vector<float> TimesOf(const std::string& name) const {
        std::vector<float> times;
        for (const Sent& sent : Calls)
            if (sent.Name == name) times.push_back(sent.Time);
        return times;
    }

    // The one call that does more than forward. Every game call to other members that should be
    // timed or lost has to pass through here.
    void SendCall(int32_t viewId, const std::string& name, realtime::RpcTarget target, std::vector<realtime::Value> args,
                  int32_t memberId) override {
        // Recorded before the Lost check, so a dropped call still counts as sent. The retry test
        // depends on this: it counts requests that never reach anyone.
        Calls.push_back({name, engine::Time::time()});
        // A lost call simply returns, so the sender gets no error and can notice the loss only by
        // the answer staying away.
        if (!Lost.contains(name)) m_inner.SendCall(viewId, name, target, std::move(args), memberId);
    }

    // From here on the overrides pass straight to the inner client, so the game sees ordinary room
    // behaviour. A new method on the interface needs the same forwarding.
    void SetAuthValues(realtime::AuthValues values) override { m_inner.SetAuthValues(std::move(values)); }
    std::string LocalMemberName() const override { return m_inner.LocalMemberName(); }
    void SetLocalMemberName(const std::string& name) override { m_inner.SetLocalMemberName(name); }
    void Connect(const std::string& appVersion) override { m_inner.Connect(appVersion); }
    void Disconnect() override { m_inner.Disconnect(); }
    bool IsConnected() const override { return m_inner.IsConnected(); }
    bool InLobby() const override { return m_inner.InLobby(); }
    bool InRoom() const override { return m_inner.InRoom(); }
    void SetOfflineMode(bool offline) override { m_inner.SetOfflineMode(offline); }
    bool OfflineMode() const override { return m_inner.OfflineMode(); }
    void CreateRoom(const std::string& name, const realtime::RoomOptions& options,
                    const realtime::PropertyBatch& properties) override {
        m_inner.CreateRoom(name, options, properties);
    }
    void JoinRoom(const std::string& name) override { m_inner.JoinRoom(name); }
    void JoinRandomRoom(const std::string& filter) override { m_inner.JoinRandomRoom(filter); }
    void LeaveRoom() override { m_inner.LeaveRoom(); }
    const std::string& RoomName() const override { return m_inner.RoomName(); }
    const realtime::RoomOptions& Options() const override { return m_inner.Options(); }
    void SetRoomOpenAndVisible(bool open, bool visible) override { m_inner.SetRoomOpenAndVisible(open, visible); }
    const realtime::Properties& RoomProperties() const override { return m_inner.RoomProperties(); }
    void SetRoomProperties(const realtime::PropertyBatch& batch) override { m_inner.SetRoomProperties(batch); }
    const realtime::Properties& LocalMemberProperties() const override { return m_inner.LocalMemberProperties(); }
    void SetLocalMemberProperties(const realtime::PropertyBatch& batch) override { m_inner.SetLocalMemberProperties(batch); }
    const std::vector<realtime::RoomMember>& Members() const override { return m_inner.Members(); }
    const realtime::RoomMember* FindMember(int32_t memberId) const override { return m_inner.FindMember(memberId); }
    int32_t LocalMemberId() const override { return m_inner.LocalMemberId(); }
    int32_t MasterId() const override { return m_inner.MasterId(); }
    bool IsMaster() const override { return m_inner.IsMaster(); }
    void SetMasterClient(int32_t memberId) override { m_inner.SetMasterClient(memberId); }
    void RemoveKeptCalls() override { m_inner.RemoveKeptCalls(); }
    int32_t AllocateViewId() override { return m_inner.AllocateViewId(); }
    // The receiver is handed to the inner client, so incoming calls go to the game directly. Calls
    // and Lost concern outgoing calls alone; losing a request here does not block anything sent by
    // the other member.
    void RegisterView(int32_t viewId, realtime::IRemoteCallReceiver* receiver) override { m_inner.RegisterView(viewId, receiver); }
    void UnregisterView(int32_t viewId) override { m_inner.UnregisterView(viewId); }
    // Stream data bypasses the recorder: it shows up neither in Calls nor in TimesOf, and Lost
    // cannot stop it.
    void WriteStream(int32_t viewId, std::vector<realtime::Value> values) override {
        m_inner.WriteStream(viewId, std::move(values));
    }
    void SetStreamRate(int32_t perSecond) override { m_inner.SetStreamRate(perSecond); }
    double Time() const override { return m_inner.Time(); }
    int32_t RoundTripTime() const override { return m_inner.RoundTripTime(); }
    bool IsMessageQueueRunning() const override { return m_inner.IsMessageQueueRunning(); }
    void SetMessageQueueRunning(bool running) override { m_inner.SetMessageQueueRunning(running); }
    void RegisterCustomType(uint8_t code) override { m_inner.RegisterCustomType(code); }
    void AddCallbacks(realtime::IRoomCallbacks* callbacks) override { m_inner.AddCallbacks(callbacks); }
    void RemoveCallbacks(realtime::IRoomCallbacks* callbacks) override { m_inner.RemoveCallbacks(callbacks); }
    void JoinOrCreateRoom(const std::string& name, const realtime::RoomOptions& options,
                          const realtime::PropertyBatch& properties) override {
        m_inner.JoinOrCreateRoom(name, options, properties);
    }
    realtime::ClientSettings& Settings() override { return m_inner.Settings(); }
    const std::string& CloudRegion() const override { return m_inner.CloudRegion(); }
    const std::vector<realtime::RoomInfo>& RoomList() const override { return m_inner.RoomList(); }
    int32_t CountOfPlayers() const override { return m_inner.CountOfPlayers(); }
    int32_t CountOfPlayersInRooms() const override { return m_inner.CountOfPlayersInRooms(); }
    int32_t CountOfPlayersOnMaster() const override { return m_inner.CountOfPlayersOnMaster(); }
    void SendOutgoingCommands() override { m_inner.SendOutgoingCommands(); }
    void SetBackgroundTimeout(float seconds) override { m_inner.SetBackgroundTimeout(seconds); }
    float BackgroundTimeout() const override { return m_inner.BackgroundTimeout(); }
    void SetApplicationPaused(bool paused) override { m_inner.SetApplicationPaused(paused); }
    void Dispatch() override { m_inner.Dispatch(); }

private:
    // Held by value, so it lives exactly as long as the wrapper that the game reaches through
    // IRoomClient's current pointer.
    realtime::InProcessRoomClient m_inner;
};

// Runs another member's client (no world of its own) in this world's frames; its session's calls
// reach nothing there.
class OtherMember final : public engine::Script, public realtime::IRemoteCallReceiver {
public:
    // Not owned; the fixture keeps the client. It is null between AddComponent and the assignment
    // in SetUpWorld, hence the check in Update.
    realtime::InProcessRoomClient* Client = nullptr;
    void OnRemoteCall(const realtime::RemoteCall& /*call*/) override {}

protected:
    // The second client has no world to pump it, so its dispatch rides on this world's frames.
    // Without it, the waits in SetUpWorld for the other member to reach the lobby and the room
    // would have nothing driving that client.
    void Update() override {
        if (Client) Client->Dispatch();
    }
};

// These must equal the names the game passes to SendCall, character for character, because both
// TimesOf and Lost compare strings.
constexpr const char* kRequest = "RPC_RequestSpawnPoint";
constexpr const char* kInstantiate = "RPC_InstantiatePlayerInNetwork";

// Puts two members in one room before each test: the local player, whose client is the recording
// one the game uses, and a second member that is there just to be a valid owner for a remote
// avatar. Tests call StartMatch first, then JoinTeam, then drive the spawn manager and read the
// recorded calls.
class SpawnRoom : public MatchWorld {
protected:
    // Holds because of the order in SetUpWorld: the local client creates the room and is inside
    // before the other one joins, making the other the second member.
    static constexpr int32_t kOther = 2;

    void SetUpWorld() override {
        MatchWorld::SetUpWorld();
        m_server = std::make_shared<realtime::RoomServer>();
        m_local = std::make_unique<RecordingRoomClient>(m_server);
        m_other = std::make_unique<realtime::InProcessRoomClient>(m_server);
        // Set before StartMatch builds any match object, so the game's calls go through the
        // recorder from the start.
        IRoomClient::SetCurrent(m_local.get());
        OtherMember* other = engine::GameObject::Create("OtherMember")->AddComponent<OtherMember>();
        other->Client = m_other.get();
        // Registered before connecting, so calls addressed to the session's view find a receiver
        // on this client as soon as it is in the room.
        m_other->RegisterView(GameNetworkManager::kNetworkViewId, other);
        m_local->Connect("test");
        m_other->Connect("test");
        ASSERT_TRUE(StepUntil([this] { return m_local->InLobby() && m_other->InLobby(); }));
        m_local->CreateRoom("Match", {}, {});
        // Joining has to wait for this: the room must exist before the other client asks for it by
        // name, and the member numbering relies on the local one being first.
        ASSERT_TRUE(StepUntil([this] { return m_local->InRoom(); }));
        m_other->JoinRoom("Match");
        // Both sides are checked because they learn of the join separately: the other client may
        // be in the room before the local one has it in its member list.
        ASSERT_TRUE(StepUntil([this] { return m_other->InRoom() && m_local->Members().size() == 2; }));
    }

    // The current client is a raw pointer into m_local, so it is cleared before the fixture's
    // members are destroyed.
    void TearDownWorld() override { IRoomClient::SetCurrent(nullptr); }

    // The match scene on Harbor, the controller running a fresh copy of the mode; nobody joins a
    // team by the panel and the test stands in for the join.
    void StartMatch(GameModeTypes type = GameModeTypes::TDM, int32_t waitBeforeRespawn = 3) {
        std::shared_ptr<GameModeBase> asset = GameModeBase::Create(type);
        // The wait is written to the copy before BuildMatch receives it, so even the first
        // countdown reads the test's value.
        asset->_waitBeforeRespawn = waitBeforeRespawn;
        Settings<GameModeSettings>::Instance().SetSelectedGameModeType(type);
        m_scene = BuildMatch({.Mode = asset});
        torvex::test::HoldBackendBridge(m_scene);
        torvex::test::RemoveTeamPanel(m_scene);
        StepFrames(1);
    }

    void JoinTeam(int32_t id, PlayerTeam team) {
        // Stats first, event second: handlers that look up the player's team while the event is
        // being sent already find the new one. The player must have stats by now, since the result
        // of Find is dereferenced at once.
        PlayerStatManager::Instance()->Find(id)->SetPlayerTeamValue(team);
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(id, team)));
    }

    // This accessor and the ones below dereference objects of the built scene, so they are valid
    // only after StartMatch.
    SpawnManager& Spawns() { return *m_scene.Spawns; }
    KillcamManager& Killcam() { return *m_scene.Killcam; }
    RoomController& Room() { return *m_scene.Room; }
    RecordingRoomClient& Sent() { return *m_local; }
    // Reached through the running game mode, unlike Spawns(), which is the scene's manager for the
    // local player. The cast is to a reference, so a mode with another kind of manager throws
    // std::bad_cast instead of yielding null.
    BasicSpawnManager& RemoteSpawns() {
        return dynamic_cast<BasicSpawnManager&>(*InGameController::Instance()->CurrentGameMode()->SpawnManager());
    }
    int32_t LocalId() const { return m_local->LocalMemberId(); }

private:
    std::shared_ptr<realtime::RoomServer> m_server;
    std::unique_ptr<RecordingRoomClient> m_local;
    std::unique_ptr<realtime::InProcessRoomClient> m_other;
    MatchSceneObjects m_scene;
};

WORLD_TEST_F(SpawnRoom, TheFirstRespawnWaitsAFrameAndAQuarterSecondLaterOnesTheModesWait) {
    StartMatch(GameModeTypes::TDM, 3);
    // With the request lost, no answer can place the avatar and end the sequence, so what follows
    // shows the timing alone.
    Sent().Lost = {kRequest};
    JoinTeam(LocalId(), PlayerTeam::BlueTeam);
    const float first = engine::Time::time();
    Spawns().PrepareRespawn();
    EXPECT_TRUE(Sent().TimesOf(kRequest).empty()) << "never inside the call";
    ASSERT_TRUE(StepUntil([this] { return !Sent().TimesOf(kRequest).empty(); }));
    // The frame of the call, then 0.25 s counted from its end.
    EXPECT_NEAR(Sent().TimesOf(kRequest)[0] - first, torvex::test::kFrame + SpawnManager::kFirstSpawnDelay,
                torvex::test::kFrame + 0.001f);
    EXPECT_FALSE(Spawns().IsFirstTime());

    // Killed: the mode's wait, whole seconds.
    Sent().Calls.clear();
    // The lost first request has left a retry pending, due two seconds after it. The next request
    // is expected at three seconds, so this also shows that a new countdown cancels the old retry.
    const float second = engine::Time::time();
    RoomController* room = &Room();
    Spawns().PrepareRespawn();
    // With a wait of 3 the counter reads 2 straight after the call: the first second is already
    // taken off, though the request still goes out after the full three.
    EXPECT_FLOAT_EQ(Spawns().CurrentRespawnTime(), 2.0f);
    EXPECT_EQ(room->currentRespawnTime, 2);
    ASSERT_TRUE(StepUntil([this] { return !Sent().TimesOf(kRequest).empty(); }, 400));
    EXPECT_NEAR(Sent().TimesOf(kRequest)[0] - second, 3.0f, torvex::test::kFrame + 0.001f);
}

WORLD_TEST_F(SpawnRoom, TheKillcamsRespawnBarCountsTheWaitDownInTheLocalTeamsColour) {
    StartMatch(GameModeTypes::TDM, 3);
    KillcamManager* killcam = &Killcam();
    Sent().Lost = {kRequest};
    JoinTeam(LocalId(), PlayerTeam::BlueTeam);
    Spawns().PrepareRespawn();
    EXPECT_TRUE(killcam->SpawnTimerShown());
    // The bar shows the mode's whole wait of 3 s even on the first respawn, whose request goes out
    // after a quarter second.
    EXPECT_FLOAT_EQ(killcam->SpawnTimerFill(), 1.0f);
    EXPECT_EQ(killcam->SpawnTimerText(), "3");
    EXPECT_EQ(killcam->SpawnTimerColor(), killcam->_blueTeamColor);
    StepSeconds(1.4f);
    // 1.4 s of 3 have passed, leaving 1.6: the text shows 2, while the fill keeps the fraction,
    // 1.6 / 3 or about 0.53.
    EXPECT_EQ(killcam->SpawnTimerText(), "2");
    EXPECT_NEAR(killcam->SpawnTimerFill(), 1.6f / 3.0f, 0.02f);
    // 3.4 s in total, past the end of the wait, so the bar hides by itself without any spawn.
    StepSeconds(2.0f);
    EXPECT_FALSE(killcam->SpawnTimerShown());
    EXPECT_FLOAT_EQ(killcam->SpawnTimerFill(), 0.0f);

    // Spawning ends a countdown still running.
    Spawns().PrepareRespawn();
    StepSeconds(0.5f);
    ASSERT_TRUE(killcam->SpawnTimerShown());
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(LocalId())));
    StepFrames(1);
    EXPECT_FALSE(killcam->SpawnTimerShown());
}

WORLD_TEST_F(SpawnRoom, AnUnansweredRequestIsSentAgainEveryTwoSecondsUntilTheAvatarLives) {
    StartMatch(GameModeTypes::TDM, 1);
    RoomController* room = &Room();
    Sent().Lost = {kRequest};
    JoinTeam(LocalId(), PlayerTeam::RedTeam);
    Spawns().PrepareRespawn();
    ASSERT_TRUE(StepUntil([this] { return !Sent().TimesOf(kRequest).empty(); }));
    // Counted down but not placed: the team panel still sees a respawn under way.
    EXPECT_EQ(room->currentRespawnTime, 0);
    StepSeconds(6.5f);
    const std::vector<float> times = Sent().TimesOf(kRequest);
    // Counted from the first request, sends fall at about 0, 2, 4 and 6 s; the next would be due
    // at 8, beyond the 6.5 s stepped.
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], SpawnManager::kSpawnRetrySeconds, torvex::test::kFrame + 0.001f);
    EXPECT_TRUE(Spawns().IsRetryingSpawn());

    // The answer placed the avatar: no more requests.
    Spawns().PlayerSpawnOperations(true);
    EXPECT_FALSE(Spawns().IsRetryingSpawn());
    EXPECT_FLOAT_EQ(Spawns().CurrentRespawnTime(), -1.0f);
    EXPECT_EQ(room->currentRespawnTime, -1);
    EXPECT_EQ(PlayerStatManager::Instance()->LocalPlayerStats()->Health, PlayerStats::kFullHealth);
    // Long enough for two more retries, near 8 and 10 s after the first request, had the loop
    // survived.
    StepSeconds(5.0f);
    EXPECT_EQ(Sent().TimesOf(kRequest).size(), 4u);
}

WORLD_TEST_F(SpawnRoom, APlayerOnNoTeamNeverAsksForAPoint) {
    StartMatch(GameModeTypes::TDM, 1);
    for (PlayerTeam team : {PlayerTeam::None, PlayerTeam::Spectator}) {
        JoinTeam(LocalId(), team);
        Spawns().PrepareRespawn();
        // Called directly as well, so the team check is shown to hold for the spawning step itself
        // and not just for the countdown leading to it.
        Spawns().StartSpawning();
        // Covers the first delay, the mode's one-second wait and a two-second retry.
        StepSeconds(4.0f);
        EXPECT_TRUE(Sent().TimesOf(kRequest).empty()) << ToString(team);
        EXPECT_FALSE(Spawns().IsRetryingSpawn());
    }
}

WORLD_TEST_F(SpawnRoom, ANewCountdownReplacesTheRunningOne) {
    StartMatch(GameModeTypes::TDM, 3);
    Sent().Lost = {kRequest};
    JoinTeam(LocalId(), PlayerTeam::BlueTeam);
    Spawns().PrepareRespawn();
    ASSERT_TRUE(StepUntil([this] { return !Sent().TimesOf(kRequest).empty(); }));
    // Uses up the short first respawn and ends its retry, so the countdowns below run the mode's
    // full three seconds.
    Spawns().PlayerSpawnOperations(true);
    Sent().Calls.clear();

    Spawns().PrepareRespawn();
    StepSeconds(2.0f);
    const float restart = engine::Time::time();
    Spawns().PrepareRespawn();
    ASSERT_TRUE(StepUntil([this] { return !Sent().TimesOf(kRequest).empty(); }, 400));
    // The replaced countdown started 2 s before the restart and would have asked 1 s after it. A
    // request at 3 s proves it was dropped.
    EXPECT_NEAR(Sent().TimesOf(kRequest)[0] - restart, 3.0f, torvex::test::kFrame + 0.001f);
    // Kept under the two-second retry interval; a longer step would let a legitimate second
    // request in and spoil the count.
    StepSeconds(1.5f);
    EXPECT_EQ(Sent().TimesOf(kRequest).size(), 1u) << "one countdown, one request";
}

WORLD_TEST_F(SpawnRoom, TheTrainingLevelChoosesItsPointAndCreatesTheAvatarItself) {
    StartMatch(GameModeTypes::TUTORIAL, 3);
    JoinTeam(LocalId(), PlayerTeam::BlueTeam);
    BusRecorder<EventPlayerSpawn, int32_t> spawns([](const EventPlayerSpawn& m) { return m.PlayerSpawnData().PlayerID(); });
    Spawns().PrepareRespawn();
    ASSERT_TRUE(StepUntil([this] { return !Sent().TimesOf(kInstantiate).empty(); }));
    const float created = Sent().TimesOf(kInstantiate)[0];
    EXPECT_TRUE(Sent().TimesOf(kRequest).empty()) << "no master to ask";
    // Checked in the same frame the call was seen: health and the countdown are reset along with
    // the sending, without waiting for the avatar's spawn event.
    EXPECT_EQ(PlayerStatManager::Instance()->LocalPlayerStats()->Health, PlayerStats::kFullHealth);
    EXPECT_FLOAT_EQ(Spawns().CurrentRespawnTime(), -1.0f);
    // A running SpawnTimer marks a point as just taken, so exactly one such point means one choice
    // was made.
    const std::vector<SpawnPoint*> used = [this] {
        std::vector<SpawnPoint*> out;
        for (SpawnPoint* point : Spawns().SharedSpawnPoints())
            if (point->SpawnTimer > 0.0f) out.push_back(point);
        return out;
    }();
    EXPECT_EQ(used.size(), 1u);

    ASSERT_TRUE(StepUntil([&] { return !spawns.Seen().empty(); }));
    EXPECT_EQ(spawns.Seen().front(), LocalId());
    EXPECT_NEAR(engine::Time::time() - created, torvex::test::kFrame + SpawnManager::kPlayerSpawnEventDelay,
                2 * torvex::test::kFrame + 0.001f);
}

WORLD_TEST_F(SpawnRoom, RemoteAvatarsWaitForTheLocalJoinDataThenComeFromThePool) {
    StartMatch();
    BusRecorder<EventLoadingProgress, std::pair<LoadingProgressType, float>> progress(
        [](const EventLoadingProgress& m) { return std::pair{m.ProgressType(), m.ProgressValue()}; });
    const glm::vec3 where{4, 0, 36};
    const glm::quat facing = engine::Transform::FromEuler({0, 180, 0});
    // The second number is the avatar's network view, as the ViewId checks further down show.
    RemoteSpawns().AddPlayerSpawnBuffer({kOther, 2001, where, facing});
    RemoteSpawns().AddPlayerSpawnBuffer({7, 7001, where, facing});  // not in the room
    EXPECT_EQ(RemoteSpawns().PlayerSpawnBuffers().size(), 2u);
    CharacterPoolingManager& pool = *RemoteSpawns().CharacterPoolingManager;
    EXPECT_TRUE(pool.SpawnedPlayers.empty()) << "held until the join data is out";
    using P = std::pair<LoadingProgressType, float>;
    EXPECT_EQ(progress.Seen(), (std::vector<P>{{LoadingProgressType::LinkingDatas, 5.0f},
                                               {LoadingProgressType::LinkingDatas, 5.0f}}));

    progress.Clear();
    // Handled inside Send: the buffer is drained before the next line, with no frame stepped. The
    // entry for member 7 is discarded rather than kept for a later try.
    EventManager::Send(EventNewPlayerDataUpdate::Create());
    EXPECT_TRUE(RemoteSpawns().CanPlayersSpawn());
    EXPECT_TRUE(RemoteSpawns().PlayerSpawnBuffers().empty());
    ASSERT_TRUE(pool.SpawnedPlayers.contains(kOther));
    EXPECT_FALSE(pool.SpawnedPlayers.contains(7));
    engine::GameObject* avatar = pool.SpawnedPlayers.at(kOther).Get();
    ASSERT_NE(avatar, nullptr);
    // Exact equality works because no frame has run since the placing, so nothing has had a chance
    // to move the avatar.
    EXPECT_EQ(avatar->GetTransform()->Position(), where);
    EXPECT_TRUE(avatar->ActiveInHierarchy());
    EXPECT_EQ(avatar->GetComponent<PlayerNetwork>()->PlayerID(), kOther) << "bound by the session";
    EXPECT_EQ(progress.Seen(), (std::vector<P>{{LoadingProgressType::CharacterInstantiating, 10.0f},
                                               {LoadingProgressType::CharacterInstantiating, 10.0f},
                                               {LoadingProgressType::LinkingDatas, 10.0f}}));

    // From now on an avatar is placed as it arrives, again from the pool.
    progress.Clear();
    // Same player, new view: the player keeps a single entry in SpawnedPlayers, now standing two
    // units further along x.
    RemoteSpawns().AddPlayerSpawnBuffer({kOther, 2002, where + glm::vec3(2, 0, 0), facing});
    EXPECT_TRUE(RemoteSpawns().PlayerSpawnBuffers().empty());
    EXPECT_EQ(pool.SpawnedPlayers.at(kOther)->GetTransform()->Position(), where + glm::vec3(2, 0, 0));
    EXPECT_EQ(progress.Seen(), (std::vector<P>{{LoadingProgressType::CharacterInstantiating, 10.0f},
                                               {LoadingProgressType::LinkingDatas, 5.0f}}));
    StepFrames(3);

    // Changing team gives the avatar back: parked, inactive, off its network view.
    engine::GameObject* placed = pool.SpawnedPlayers.at(kOther).Get();
    auto* adapter = placed->GetComponent<PlayerNetworkHandlerRealtime>();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->ViewId(), 2002);
    // The stats and the event are set as for a real team change; the avatar is released while the
    // event is being sent, so the checks need no frame.
    JoinTeam(kOther, PlayerTeam::RedTeam);
    EXPECT_FALSE(pool.SpawnedPlayers.contains(kOther));
    EXPECT_FALSE(placed->ActiveInHierarchy());
    EXPECT_EQ(adapter->ViewId(), 0);
    // Placed again, the pool's next parked copy is bound to the new view; the returned one waits
    // behind the others.
    RemoteSpawns().AddPlayerSpawnBuffer({kOther, 2003, where, facing});
    engine::GameObject* again = pool.SpawnedPlayers.at(kOther).Get();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ActiveInHierarchy());
    EXPECT_EQ(again->GetComponent<PlayerNetworkHandlerRealtime>()->ViewId(), 2003);
    ASSERT_FALSE(pool.PlayerPool.empty());
    // The pool works as a queue: returns go to the back and placing takes from elsewhere, so the
    // returned copy stays parked with view 0 while another one carries 2003.
    EXPECT_EQ(pool.PlayerPool.back().Get(), placed);
    EXPECT_EQ(adapter->ViewId(), 0);
    StepFrames(2);
}

}  // namespace
