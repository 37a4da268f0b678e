// The state-move protocol between clients of one room: the master publishes, every client
// applies, a waiting client polls, a late joiner enters the published state, a new master
// re-issues a remembered request, and the master balances the teams.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "combat/DamageManager.h"
#include "core/EventManager.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventLoadingProgress.h"
#include "hud/RoomUI.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/TeamSelectPanel.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/MatchSession.h"

namespace {

using torvex::test::MatchSession;
using torvex::test::MatchSessionOptions;

// What one client applied and how often it polled for the first state.
class StateProbe : public engine::Script {
public:
    std::vector<GameStates> applied;
    int polls = 0;

protected:
    void Awake() override {
        EventManager::RegisterHandler<EventGameStateChange>(this, &StateProbe::OnState);
        EventManager::RegisterHandler<EventLoadingProgress>(this, &StateProbe::OnProgress);
    }
    void OnDestroy() override {
        EventManager::UnregisterHandler<EventGameStateChange>(this, &StateProbe::OnState);
        EventManager::UnregisterHandler<EventLoadingProgress>(this, &StateProbe::OnProgress);
    }

private:
    void OnState(EventGameStateChange& m) { applied.push_back(m.GameStateNew()); }
    void OnProgress(EventLoadingProgress& m) {
        if (m.ProgressType() == LoadingProgressType::LinkingDatas && m.ProgressValue() == 5.0f) ++polls;
    }
};

// A room of clients whose scenes play one long round of the basic mode from RoundStart, each with
// the match screen and the room controller.
class MatchRoom {
public:
    explicit MatchRoom(int clients, float delayAfterMapOpened = 2.0f,
                       std::function<void(int, engine::World&)> beforeScene = {})
        : match(clients, Options(delayAfterMapOpened, std::move(beforeScene))), m_probes(static_cast<size_t>(clients)) {}

    void Open(int client) {
        match.BuildScene(client);
        match.Run(client, [&](engine::World&) {
            m_probes[static_cast<size_t>(client)] = match.Scene(client).Room->GetGameObject()->AddComponent<StateProbe>();
            // Nobody joins a team, so no avatar's progress mixes with the state polls.
            engine::DestroyImmediate(match.Scene(client).TeamPanel->GetGameObject());
        });
        match.StartHandshake(client);
    }

    StateProbe& Probe(int client) { return *m_probes.at(static_cast<size_t>(client)); }
    template <class F>
    auto OnController(int client, F fn) {
        using R = decltype(fn(*InGameController::Instance()));
        R result{};
        match.Run(client, [&](engine::World&) { result = fn(*InGameController::Instance()); });
        return result;
    }
    bool AllIn(GameStates state) {
        for (int i = 0; i < match.ClientCount(); ++i) {
            if (m_probes[static_cast<size_t>(i)] && (Probe(i).applied.empty() || Probe(i).applied.back() != state))
                return false;
        }
        return true;
    }

    MatchSession match;

private:
    static MatchSessionOptions Options(float delayAfterMapOpened, std::function<void(int, engine::World&)> beforeScene) {
        MatchSessionOptions options;
        options.delayAfterMapOpened = delayAfterMapOpened;
        options.beforeScene = std::move(beforeScene);
        options.modeAsset = GameModeBase::Create(GameModeTypes::TDM);
        options.modeAsset->_damageManager = std::make_shared<DamageManager>();
        options.modeAsset->_gameStartState = GameStates::RoundStart;
        options.modeAsset->_roundDuration = 600.0f;
        return options;
    }

    std::vector<StateProbe*> m_probes;
};

}  // namespace

TEST(MatchStates, EveryClientAppliesTheMastersStatesAndALateJoinerEntersThePublishedOne) {
    MatchRoom room(3, 3.5f);
    room.match.EnterRoom(0);
    room.match.EnterRoom(1);
    room.Open(0);
    room.Open(1);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllIn(GameStates::Playing); }, 600));
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(room.Probe(i).applied, (std::vector{GameStates::RoundStart, GameStates::Playing}));
    }
    // The other client asked once a second while the room had no state: at 0, 1, 2 and 3 s.
    EXPECT_EQ(room.Probe(0).polls, 0);
    EXPECT_EQ(room.Probe(1).polls, 4);
    const double reference = room.OnController(0, [](InGameController& c) { return c.ReferenceTime(); });
    EXPECT_GT(reference, 0.0);
    EXPECT_EQ(room.OnController(1, [](InGameController& c) { return c.ReferenceTime(); }), reference);
    room.match.StepSeconds(1.0f);  // the master has reopened the room by now

    // A late joiner applies what it finds published at once, with its values.
    room.match.EnterRoom(2);
    room.Open(2);
    ASSERT_TRUE(room.match.StepUntil([&] { return !room.Probe(2).applied.empty(); }, 900));
    room.match.StepFrames(10);
    EXPECT_EQ(room.Probe(2).applied, std::vector{GameStates::Playing});
    EXPECT_EQ(room.Probe(2).polls, 0);
    EXPECT_EQ(room.OnController(2, [](InGameController& c) { return c.ReferenceTime(); }), reference);
    EXPECT_TRUE(room.OnController(2, [](InGameController& c) { return c.IsRoundTimerRunning(); }));
    EXPECT_EQ(room.Probe(0).applied.size(), 2u) << "the join changes nothing for the others";

    // A request on a client that is not the master only waits there; the master's is published.
    room.match.Run(1, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    room.match.StepSeconds(1.0f);
    EXPECT_EQ(room.Probe(1).applied.back(), GameStates::Playing);
    room.match.Run(0, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllIn(GameStates::GameEnd); }, 300));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::vector(room.Probe(i).applied.end() - 2, room.Probe(i).applied.end()),
                  (std::vector{GameStates::RoundEnd, GameStates::GameEnd}));
    }
    room.match.Run(0, [&](engine::World&) {
        EXPECT_FALSE(room.match.RoomClient(0).Options().IsOpen) << "the match end closes the room";
    });
}

// A member entering with the master polls until the first state is published and reads it again
// as it completes its entry, while the calls of the states keep arriving: each state runs once
// there, the match end too (one match added to the cached profile).
TEST(MatchStates, AMemberEnteringWithTheMasterAppliesEachStateOnce) {
    using PlayerService::Local::BackendLocalLayer;
    MatchRoom room(2, 3.2f, [](int, engine::World&) {
        engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
    });
    room.match.EnterAll();
    room.Open(0);
    room.Open(1);
    // The master ends the match at once, while the other still waits for its next poll.
    ASSERT_TRUE(room.match.StepUntil([&] { return !room.Probe(0).applied.empty() && room.Probe(0).applied.back() == GameStates::Playing; }, 600));
    room.match.Run(0, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllIn(GameStates::GameEnd); }, 300));
    room.match.StepSeconds(2.0f);  // past the other's last poll and its entry
    const std::vector expected = {GameStates::RoundStart, GameStates::Playing, GameStates::RoundEnd, GameStates::GameEnd};
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(room.Probe(i).applied, expected);
        room.match.Run(i, [](engine::World&) { EXPECT_EQ(BackendLocalLayer::TryInstance()->TotalRoundCount, 1); });
    }
}

TEST(MatchStates, ANewMasterReissuesTheRequestItRememberedHalfASecondLater) {
    MatchRoom room(2);
    room.match.EnterAll();
    room.Open(0);
    room.Open(1);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllIn(GameStates::Playing); }, 600));
    room.match.Run(1, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    room.match.StepFrames(3);
    EXPECT_EQ(room.OnController(1, [](InGameController& c) { return c.RememberedTarget(); }), GameStates::RoundEnd);

    // The master leaves before it published anything for that request.
    room.match.Run(0, [&](engine::World&) { room.match.RoomClient(0).LeaveRoom(); });
    ASSERT_TRUE(room.match.StepUntil([&] { return room.match.On(1, [](GameNetworkManager& s) { return s.IsMaster(); }); }, 120));
    room.match.StepSeconds(0.3f);
    EXPECT_EQ(room.Probe(1).applied.back(), GameStates::Playing) << "not before half a second";
    ASSERT_TRUE(room.match.StepUntil([&] { return room.Probe(1).applied.back() == GameStates::GameEnd; }, 120));
    EXPECT_EQ(room.Probe(1).applied,
              (std::vector{GameStates::RoundStart, GameStates::Playing, GameStates::RoundEnd, GameStates::GameEnd}));
}

TEST(MatchStates, TheMasterMovesTheLowestRankedPlayersOfTheLargerTeam) {
    MatchRoom room(3);
    room.match.EnterAll();
    for (int i = 0; i < 3; ++i) room.Open(i);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllIn(GameStates::Playing); }, 600));
    // Everybody joins Blue; the master's records rank player 3 last.
    for (int i = 0; i < 3; ++i) {
        room.match.Run(i, [](engine::World&) { RoomController::Instance()->JoinedTeam(1); });
    }
    room.match.StepFrames(10);
    room.match.Run(0, [](engine::World&) {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        ASSERT_EQ(stats->GetTeamPlayers(PlayerTeam::BlueTeam).size(), 3u);
        stats->TryFind(1)->KillCount = 3;
        stats->TryFind(2)->KillCount = 2;
    });
    // Only the master balances.
    room.match.Run(1, [](engine::World&) { InGameController::Instance()->BalanceTeams(); });
    room.match.StepFrames(10);
    room.match.Run(2, [](engine::World&) { EXPECT_EQ(RoomController::Instance()->ourTeam, 1); });

    room.match.Run(0, [](engine::World&) { InGameController::Instance()->BalanceTeams(); });
    room.match.StepFrames(10);
    room.match.Run(2, [](engine::World&) { EXPECT_EQ(RoomController::Instance()->ourTeam, 2); });
    room.match.Run(0, [](engine::World&) {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        EXPECT_EQ(stats->TryFind(3)->PlayerTeamValue(), PlayerTeam::RedTeam);
        EXPECT_EQ(stats->GetTeamPlayers(PlayerTeam::BlueTeam).size(), 2u);
        // One apart is balanced.
        InGameController::Instance()->BalanceTeams();
    });
    room.match.StepFrames(10);
    for (int i = 0; i < 3; ++i) {
        room.match.Run(i, [i](engine::World&) { EXPECT_EQ(RoomController::Instance()->ourTeam, i == 2 ? 2 : 1) << i; });
    }
}
