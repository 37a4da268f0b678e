#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventRequestPlayerStats.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/modes/BasicGameMode.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "tests/support/MatchWorld.h"

namespace {

// Counts what reaches each bus override, and the states it saw applied.
class CountingMode : public BasicGameMode {
public:
    std::shared_ptr<GameModeBase> Clone() const override { return std::make_shared<CountingMode>(*this); }
    std::map<std::string, int> Calls;
    std::vector<GameStates> Applied;
    using BasicGameMode::AttemptToMoveState;

protected:
    void OnRequestPlayerStats(EventRequestPlayerStats&) override { ++Calls["stats"]; }
    void OnPlayerDisconnect(EventPlayerDisconnect&) override { ++Calls["leave"]; }
    void OnPlayerJoinTeam(EventPlayerJoinTeam&) override { ++Calls["team"]; }
    void OnPlayerSpawn(EventPlayerSpawn&) override { ++Calls["spawn"]; }
    void OnPlayerKilled(EventPlayerKilled&) override { ++Calls["kill"]; }
    void OnGameStateChanged(EventGameStateChange& message) override {
        ++Calls["state"];
        Applied.push_back(message.GameStateNew());
    }
};

// A master whose publications get lost: it only counts its attempts.
class LostPublicationMode : public CountingMode {
public:
    std::shared_ptr<GameModeBase> Clone() const override { return std::make_shared<LostPublicationMode>(*this); }
    void AttemptToMoveState(GameStates target) override { Attempts.push_back(target); }
    std::vector<GameStates> Attempts;
};

// A networked mode that left the master's publication to the base.
class UnfinishedMode : public CountingMode {
public:
    void AttemptToMoveState(GameStates target) override { GameModeBase::AttemptToMoveState(target); }
};

void SendOneOfEach() {
    EventManager::Send(EventRequestPlayerStats::Create(2));
    EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("", 2, PlayerTeam::None, false, "")));
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(2, PlayerTeam::RedTeam)));
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(2)));
    EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(2, PlayerTeam::RedTeam, 3, PlayerTeam::BlueTeam, 0, 0, 0)));
    EventManager::Send(EventGameStateChange::Create(GameStates::Playing));
}

class GameModeMatch : public torvex::test::MatchWorld {
protected:
    // The match scene with a mode that starts at WarpUp; the controller makes its per-match copy.
    // With `carried`, the master is alone in an offline room and has joined it, so its
    // publications come back to it; otherwise the client is in no room and the test sets who is
    // master. The match opens at once, nobody joins a team, and the test announces the join.
    template <class Mode = CountingMode>
    Mode& StartMatch(bool master = true, bool carried = true) {
        const bool inRoom = master && carried;
        if (inRoom) {
            Room = std::make_unique<realtime::InProcessRoomClient>(std::make_shared<realtime::RoomServer>());
            realtime::IRoomClient::SetCurrent(Room.get());
            Room->SetOfflineMode(true);
            Room->Connect("test");
            Room->CreateRoom("", {}, {});
        }
        Asset = std::make_shared<Mode>();
        // Warm-up asks for nothing further, and the round clock runs long, so only the test
        // moves the match.
        Asset->_gameStartState = GameStates::WarpUp;
        Asset->_roundDuration = 600.0f;
        Asset->_damageManager = std::make_shared<DamageManager>();
        Asset->_damageManager->IlvulTime = 3;
        auto lobby = std::make_shared<NetworkLobbySettings>();
        lobby->Data.SetDelayAfterMapOpened(0.0f);
        torvex::test::ReplaceSettings(lobby);
        Settings<GameModeSettings>::Instance().SetSelectedGameModeType(Asset->Type());
        const MatchSceneObjects scene = BuildMatch({.Mode = Asset});
        torvex::test::HoldBackendBridge(scene);
        torvex::test::RemoveTeamPanel(scene);
        scene.Session->SetLocalPlayerID(1);
        scene.Session->SetIsMaster(master);
        Controller = scene.Controller;
        auto& copy = static_cast<Mode&>(*Controller->CurrentGameMode());
        copy.InitOnNewPlayerDataUpdated();
        if (inRoom) scene.Session->PlayerJoinedRoom();
        GameSettings::CurrentGameState() = GameStates::NewRoom;
        return copy;
    }

    void TearDownWorld() override { realtime::IRoomClient::SetCurrent(nullptr); }
    void WorldEnded() override { Room.reset(); }

    std::unique_ptr<realtime::InProcessRoomClient> Room;
    std::shared_ptr<GameModeBase> Asset;
    InGameController* Controller = nullptr;
};

}  // namespace

WORLD_TEST_F(GameModeMatch, TheCopyOwnsItsDamageRulesAndGetsEachMessageOnceUntilDestroyed) {
    // A copy of its own inside the match scene, whose session names player 1 as local.
    const MatchSceneObjects scene = BuildMatch();
    torvex::test::HoldBackendBridge(scene);
    torvex::test::RemoveTeamPanel(scene);
    CountingMode asset;
    asset._damageManager = std::make_shared<DamageManager>();
    asset._damageManager->IlvulTime = 3;
    const std::shared_ptr<GameModeBase> made = asset.Clone();
    auto& copy = static_cast<CountingMode&>(*made);
    copy.InitOnAwake();
    ASSERT_NE(copy.DamageManager(), nullptr);
    EXPECT_NE(copy.DamageManager(), asset.DamageManager());
    EXPECT_EQ(copy.InvulnerabilityTime(), 3.0f);
    EXPECT_EQ(copy.ChangingGameState, GameStates::NewRoom);

    SendOneOfEach();  // before the join: nothing
    EXPECT_TRUE(copy.Calls.empty());
    copy.InitOnNewPlayerDataUpdated();
    copy.InitOnNewPlayerDataUpdated();  // a repeated join registers nothing twice
    // A copy of a registered mode is not on the bus.
    const std::shared_ptr<GameModeBase> second = copy.Clone();
    SendOneOfEach();
    EXPECT_EQ(copy.Calls, (std::map<std::string, int>{
                              {"stats", 1}, {"leave", 1}, {"team", 1}, {"spawn", 1}, {"kill", 1}, {"state", 1}}));
    EXPECT_TRUE(static_cast<CountingMode&>(*second).Calls.empty());

    copy.Destroy();
    SendOneOfEach();
    EXPECT_EQ(copy.Calls["kill"], 1);
    EXPECT_EQ(copy.DamageManager(), nullptr);
    // The authored asset is left as it was for the next match.
    ASSERT_NE(asset.DamageManager(), nullptr);
    EXPECT_EQ(asset.InvulnerabilityTime(), 3.0f);
}

WORLD_TEST_F(GameModeMatch, TheMasterMovesTheMatchOneRequestAtATime) {
    CountingMode& mode = StartMatch();
    mode.InitStartGameState();
    StepFrames(1);
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::NewRoom) << "the start state waits 0.1 s";
    StepSeconds(0.2f);
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::WarpUp);
    EXPECT_EQ(mode.Applied, std::vector{GameStates::WarpUp});
    EXPECT_FALSE(Controller->HasPendingRequest());
    EXPECT_EQ(mode.ChangingGameState, GameStates::NewRoom);

    // The state the match is in is never asked for again, whatever the delay.
    mode.MoveToGameState(GameStates::WarpUp, 0.0f, false);
    mode.MoveToGameState(GameStates::WarpUp, 2.0f, true);
    EXPECT_FALSE(Controller->HasPendingRequest());

    // A second request while one is pending is dropped.
    mode.MoveToGameState(GameStates::Playing, 0.5f, false);
    mode.MoveToGameState(GameStates::GameEnd, 0.0f, false);
    StepSeconds(1.0f);
    EXPECT_EQ(mode.Applied, (std::vector{GameStates::WarpUp, GameStates::Playing}));
    EXPECT_FALSE(Controller->HasPendingRequest());

    // The master refuses the state being published, and the bomb states while a round ends.
    mode.ChangingGameState = GameStates::RoundEnd;
    mode.AttemptToMoveState(GameStates::RoundEnd);
    mode.AttemptToMoveState(GameStates::BombPlanted);
    mode.AttemptToMoveState(GameStates::BombDefused);
    StepFrames(2);
    EXPECT_EQ(mode.Applied.size(), 2u);
    mode.ChangingGameState = GameStates::NewRoom;
    mode.AttemptToMoveState(GameStates::BombPlanted);
    StepFrames(2);
    ASSERT_EQ(mode.Applied.size(), 3u);
    EXPECT_EQ(mode.Applied.back(), GameStates::BombPlanted);
}

WORLD_TEST_F(GameModeMatch, AClientThatIsNotTheMasterOnlyRemembersItsRequest) {
    CountingMode& mode = StartMatch(false);
    mode.InitStartGameState();
    StepSeconds(0.5f);
    EXPECT_TRUE(mode.Applied.empty());
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::NewRoom);
    EXPECT_EQ(Controller->RememberedTarget(), GameStates::WarpUp);
    // A state that arrives ends the request and forgets the target.
    mode.ApplyGameStateChanges(GameStates::WarpUp);
    EXPECT_EQ(Controller->RememberedTarget(), std::nullopt);
    EXPECT_FALSE(Controller->HasPendingRequest());
    EXPECT_EQ(mode.Applied, std::vector{GameStates::WarpUp});
}

WORLD_TEST_F(GameModeMatch, NoStartStateAsksForNothingAndAnUnfinishedModeFailsLoudly) {
    CountingMode& mode = StartMatch();
    mode._gameStartState = GameStates::NewRoom;
    mode.InitStartGameState();
    EXPECT_FALSE(Controller->HasPendingRequest());

    UnfinishedMode unfinished;
    EXPECT_THROW(unfinished.AttemptToMoveState(GameStates::RoundStart), std::runtime_error);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "krdşm metodu implement eder misin?"));
}

WORLD_TEST_F(GameModeMatch, AnUnansweredRequestIsRepeatedEveryTenSecondsUntilAStateIsApplied) {
    auto& mode = StartMatch<LostPublicationMode>(true, false);
    mode.MoveToGameState(GameStates::Playing, 1.0f, false);
    StepSeconds(1.5f);
    EXPECT_EQ(mode.Attempts, std::vector{GameStates::Playing});
    StepSeconds(10.0f);
    EXPECT_EQ(mode.Attempts.size(), 2u);
    StepSeconds(10.0f);
    EXPECT_EQ(mode.Attempts.size(), 3u);
    // Another request meanwhile is dropped.
    mode.MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    StepFrames(2);
    EXPECT_EQ(mode.Attempts.back(), GameStates::Playing);

    mode.ApplyGameStateChanges(GameStates::Playing);
    StepSeconds(25.0f);
    EXPECT_EQ(mode.Attempts.size(), 3u);
    EXPECT_FALSE(Controller->HasPendingRequest());

    // A client that becomes the master asks at the next repeat.
    GameNetworkManager::Instance().SetIsMaster(false);
    mode.MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    StepSeconds(1.0f);
    EXPECT_EQ(mode.Attempts.size(), 3u);
    EXPECT_EQ(Controller->RememberedTarget(), GameStates::RoundEnd);
    GameNetworkManager::Instance().SetIsMaster(true);
    StepSeconds(10.0f);
    EXPECT_EQ(mode.Attempts.back(), GameStates::RoundEnd);
}

WORLD_TEST_F(GameModeMatch, TheRepeatNeverPublishesTheStateBeingPublished) {
    CountingMode& mode = StartMatch();
    mode.ChangingGameState = GameStates::Playing;  // a publication of Playing is under way
    mode.MoveToGameState(GameStates::Playing, 0.0f, false);
    StepSeconds(25.0f);
    EXPECT_TRUE(mode.Applied.empty());
    EXPECT_TRUE(Controller->HasPendingRequest());
}
