// Ratings that move outside the match-end settlement: a level-up raises the local Elo, and a
// player who leaves a running match is settled as a loss by every client still in the room, the
// backend taking the master's word once. And the match end itself: each cache's Elo is the one
// the master uploads for that player.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventGameReadyToStart.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerLevelUp.h"
#include "match/EloEventListener.h"
#include "match/EloSettings.h"
#include "platform/backend/BackendOperation.h"
#include "platform/engine/Prefs.h"
#include "tests/boot/BootWorld.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {
namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Local::BackendLocalLayer;

// The "RequestUpdatePlayerStatistics" arguments among the calls, in order.
std::vector<nlohmann::json> StatisticsSent(const std::vector<platform::backend::BackendCall>& calls) {
    std::vector<nlohmann::json> out;
    for (const auto& call : calls) {
        if (call.Operation == platform::backend::BackendOperation::ExecuteCloudScript &&
            call.Arguments.value("FunctionName", "") == "RequestUpdatePlayerStatistics") {
            out.push_back(call.Arguments.at("FunctionParameter"));
        }
    }
    return out;
}

nlohmann::json Settlement(const std::string& player, int32_t elo) {
    return {{"Death", 0}, {"Elo", elo}, {"Kill", 0}, {"PlayFabId", player}, {"Round", 0}};
}

thread_local int t_ready = 0;
void OnReady(EventGameReadyToStart&) { ++t_ready; }

class EloListenerBoot : public BootWorld {
protected:
    void BootToGameReady() {
        t_ready = 0;
        EventManager::RegisterHandler<EventGameReadyToStart>(&OnReady);
        World().Scenes().LoadScene(0);
        ASSERT_TRUE(StepUntil([] { return t_ready > 0; }, 3000)) << Logs().Dump();
        EventManager::UnregisterHandler<EventGameReadyToStart>(&OnReady);
        StepFrames(5);
        Client().SetRecordAllCalls(true);
        Client().ClearCalls();
    }
};

WORLD_TEST_F(EloListenerBoot, ALevelUpRaisesTheLocalEloAndSendsItWithoutCounts) {
    BootToGameReady();
    ASSERT_NE(EloEventListener::TryInstance(), nullptr) << "the loading scene makes it";
    BackendLocalLayer& cache = *BackendLocalLayer::Instance();
    cache.SetElo(2380);
    ASSERT_FALSE(cache.Had2400Elo());
    EventManager::Send(EventPlayerLevelUp::Create(7));
    EXPECT_EQ(cache.Elo(), 2430);
    EXPECT_TRUE(cache.Had2400Elo());
    StepFrames(3);
    EXPECT_EQ(StatisticsSent(Client().Calls()),
              std::vector<nlohmann::json>{Settlement(BackendDataManager::LocalPlayerBackendID(), 2430)});

    // It stays for the whole run: the main menu's level-ups count too.
    World().Scenes().LoadScene(Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU);
    StepFrames(5);
    Client().ClearCalls();
    EventManager::Send(EventPlayerLevelUp::Create(8));
    StepFrames(3);
    EXPECT_EQ(cache.Elo(), 2480);
    EXPECT_EQ(StatisticsSent(Client().Calls()).size(), 1u);
}

WORLD_TEST_F(EloListenerBoot, ALeaveAfterTheMatchEndedSendsNothing) {
    BootToGameReady();
    GameSettings::CurrentGameState() = GameStates::GameEnd;
    EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("P2", 2, PlayerTeam::RedTeam, false, "b2")));
    StepFrames(3);
    EXPECT_TRUE(StatisticsSent(Client().Calls()).empty());
}

// Three accounts play team deathmatch; each client has the listener the loading scene would have
// left, and its local cache.
class EloRoom : public testing::Test {
protected:
    void SetUp() override {
        room.match.Clients().RunAll([&](int c, engine::World&) {
            room.match.Clients().Backend().Client(c).SetRecordAllCalls(true);
            engine::GameObject::Create("EloEventListener")->AddComponent<EloEventListener>();
            engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        });
        room.OpenInTurn();
        room.match.Run(0, [](engine::World&) {
            realtime::IRoomClient::Current()->SetRoomProperties({{Ruvelle::Ruvelle_Library::RoomProperties::Elo, int32_t{1250}}});
        });
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
        ASSERT_TRUE(room.AllLast(GameStates::Playing));
    }
    std::vector<nlohmann::json> Sent(int c) {
        std::vector<nlohmann::json> sent;
        room.match.Run(c, [&](engine::World&) { sent = StatisticsSent(room.match.Clients().Backend().Client(c).Calls()); });
        return sent;
    }

    TdmRoom room{3, {.roundDuration = 8.0f, .logIn = true}};
};

TEST_F(EloRoom, ALeaverIsSettledByBothRemainingClientsAndTheBackendTakesTheMastersOnce) {
    // Player 3 leaves: his Elo (1200) moved by a loss against the room's.
    int32_t expected = 0;
    room.match.Run(0, [&](engine::World&) { expected = Settings<EloSettings>::Instance().CalculatePlayerNewElo(3, true); });
    ASSERT_LT(expected, 1200) << "a loss lowers it";
    room.match.Run(2, [](engine::World&) { realtime::IRoomClient::Current()->LeaveRoom(); });
    room.match.StepSeconds(1.5f);

    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Sent(c), std::vector<nlohmann::json>{Settlement(room.match.PlayerId(2), expected)});
    }
    // The master's copy is taken (client 1's is refused: he is no master of the room).
    EXPECT_EQ(room.Holdings(2).value("Elo", 0), expected);
}

TEST_F(EloRoom, AtTheMatchEndEachCachesEloIsTheOneTheMasterUploadsForHim) {
    // Blue's player 1 kills Red's player 2 twice: both keep to their team's ratio (a draw), while
    // Blue's player 3, without kills, falls below his.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({2}); }, 600));
        room.Shoot(1, 2);
        room.match.StepFrames(10);
    }
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 20));
    room.match.StepSeconds(2.0f);

    std::vector<int32_t> cached(3);
    std::vector<int32_t> rule(3);
    for (int c = 0; c < 3; ++c) {
        room.match.Run(c, [&](engine::World&) {
            cached[static_cast<size_t>(c)] = BackendLocalLayer::Instance()->Elo();
            rule[static_cast<size_t>(c)] = Settings<EloSettings>::Instance().CalculatePlayerNewElo(TdmRoom::PlayerOf(c), false);
        });
    }
    EXPECT_EQ(cached, rule);
    EXPECT_NE(cached[0], cached[2]) << "a draw and a loss of the same team moved apart";
    std::vector<int32_t> uploaded(3, -1);
    for (const nlohmann::json& sent : Sent(0)) {
        for (int c = 0; c < 3; ++c) {
            if (sent.at("PlayFabId") == room.match.PlayerId(c)) uploaded[static_cast<size_t>(c)] = sent.at("Elo").get<int32_t>();
        }
    }
    EXPECT_EQ(uploaded, cached);
    for (int c = 1; c < 3; ++c) EXPECT_TRUE(Sent(c).empty()) << "only the master uploads";
}

}  // namespace
}  // namespace torvex::test
