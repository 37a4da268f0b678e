// Team deathmatch between clients of one room on the Harbor map, played to its end: the team panel
// joins the teams, kills score on every client, the round clock ends the round, the match ends
// 0.1 s later, and the master balances uneven teams at the round end.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "boot/MainMenuScene.h"
#include "boot/SceneList.h"
#include "core/Ruvelle_Library.h"
#include "platform/backend/BackendOperation.h"
#include "match/GameModeSettings.h"
#include "match/modes/TeamDeathmatchGameMode.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {
namespace {

using Room = Ruvelle::Ruvelle_Library::RoomProperties;
using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;

template <class T>
std::optional<T> Published(MatchSession& match, int client, const char* key) {
    return match.On(client, [&](GameNetworkManager& s) -> std::optional<T> {
        const realtime::Value value = s.GetSyncValue(key);
        if (const T* typed = std::get_if<T>(&value)) return *typed;
        return std::nullopt;
    });
}

// Each client plays as an account of its own: the backend pays every player once, as the room
// server saw the match.
TEST(TeamDeathmatchMatch, ThreeClientsPlayToADrawThatEveryClientShows) {
    TdmRoom room(3, {.roundDuration = 12.0f, .logIn = true});
    const std::vector<nlohmann::json> before = room.AllHoldings();
    room.match.Clients().RunAll([&](int c, engine::World&) { room.match.Clients().Backend().Client(c).SetRecordAllCalls(true); });
    room.OpenInTurn();
    room.match.StepFrames(10);
    // The lobby player takes his Elo team; then the smaller team, then Blue on even teams.
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(room.TeamOf(c, 1), PlayerTeam::BlueTeam);
        EXPECT_EQ(room.TeamOf(c, 2), PlayerTeam::RedTeam);
        EXPECT_EQ(room.TeamOf(c, 3), PlayerTeam::BlueTeam);
    }
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    ASSERT_TRUE(room.AllLast(GameStates::Playing));

    // A teammate's hit sends nothing.
    room.Shoot(1, 3);
    room.match.StepFrames(10);
    room.WithAvatar(2, 3, [](PlayerNetwork* a) { EXPECT_FALSE(a->PlayerKilled()); });

    // Blue's player 1 kills Red's player 2: every client counts it for Blue, the master publishes.
    room.Shoot(1, 2);
    room.match.StepFrames(10);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        room.WithAvatar(c, 2, [](PlayerNetwork* a) { EXPECT_TRUE(a->PlayerKilled()); });
        EXPECT_EQ(Published<int16_t>(room.match, c, Room::BlueTeamKillScore), 1);
        EXPECT_EQ(Published<int16_t>(room.match, c, Room::BlueTeamScore), 1);
        room.match.Run(c, [](engine::World&) {
            EXPECT_EQ(PlayerStatManager::Instance()->GetTeamTotalKillScore(PlayerTeam::BlueTeam), 1);
            EXPECT_TRUE(PlayerStatManager::Instance()->TryFind(2)->Inventory().CarriedWeapons.empty());
            EXPECT_EQ(RoomController::Instance()->ru->RoundScores(), std::make_pair(1, 0));
        });
    }
    // Player 2 comes back after the respawn wait and evens the score.
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({2, 3}); }, 600));
    room.Shoot(2, 3);
    room.match.StepFrames(10);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Published<int16_t>(room.match, c, Room::RedTeamKillScore), 1) << c;

    // The clock ends the round and the match follows a tenth of a second later.
    const bool ended = room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 20);
    ASSERT_TRUE(ended);
    const float roundEnd = *room.States(0).LastTime(GameStates::RoundEnd);
    const float gameEnd = *room.States(0).LastTime(GameStates::GameEnd);
    EXPECT_GE(gameEnd - roundEnd, 0.1f);
    EXPECT_LT(gameEnd - roundEnd, 0.1f + 3 * kFrame);
    const float playing = *room.States(0).LastTime(GameStates::Playing);
    EXPECT_NEAR(roundEnd - playing, 12.0f, 1.2f) << "the round lasted its duration";
    room.match.StepSeconds(3.5f);  // the 3-second request of the round end is dropped
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(room.States(c).Count(GameStates::RoundEnd), 1);
        EXPECT_EQ(room.States(c).Count(GameStates::GameEnd), 1);
        EXPECT_EQ(Published<bool>(room.match, c, Keys::GameEndRewardsGranted), true);
        room.match.Run(c, [](engine::World&) {
            EXPECT_EQ(PlayerStatManager::Instance()->GetWinnerTeamByKillCount(), 3);
            EXPECT_EQ(InGameController::Instance()->CurrentGameMode()->GetLocalMatchResult(), MatchResult::Lost);
        });
        ASSERT_TRUE(room.Board(c).LastShown().has_value());
        EXPECT_EQ(room.Board(c).ShowCount(), 1);
        EXPECT_EQ(room.Board(c).LastShown()->OwnScore, 1);
        EXPECT_EQ(room.Board(c).LastShown()->OtherScore, 1);
        EXPECT_FALSE(room.Board(c).LastShown()->IsPlayerWon);
        // Only the master hands the grant out, once: two rewards and the statistics of each player.
        int scripts = 0;
        room.match.Run(c, [&](engine::World&) {
            for (const auto& call : room.match.Clients().Backend().Client(c).Calls()) {
                if (call.Operation == platform::backend::BackendOperation::ExecuteCloudScript) ++scripts;
            }
        });
        EXPECT_EQ(scripts, c == 0 ? 9 : 0);
    }
    // A draw: nobody is paid a win.
    room.ExpectEachPaidOnce(before);
}

// Each client's kill totals, Blue and Red.
std::vector<std::pair<int32_t, int32_t>> KillTotals(TdmRoom& room) {
    std::vector<std::pair<int32_t, int32_t>> totals;
    for (int c = 0; c < room.match.ClientCount(); ++c) {
        room.match.Run(c, [&](engine::World&) {
            PlayerStatManager* stats = PlayerStatManager::Instance();
            totals.emplace_back(stats->GetTeamTotalKillScore(PlayerTeam::BlueTeam),
                                stats->GetTeamTotalKillScore(PlayerTeam::RedTeam));
        });
    }
    return totals;
}

TEST(TeamDeathmatchMatch, AShotFiredBeforeTheShooterSawTheRoundEndCountsOnNoClient) {
    TdmRoom room(3, {.roundDuration = 30.0f});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    // Player 3 (Blue) hears the server late: the round end reaches him after the others.
    room.match.Server().SetLatencyFrames(room.match.Clients().Rooms().ConnectionOf(2), 20);
    room.match.Run(0, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    ASSERT_TRUE(room.match.StepUntil([&] { return room.States(1).Last(GameStates::RoundEnd); }, 60));
    ASSERT_TRUE(room.States(2).Last(GameStates::Playing));
    // Still in his round, he kills Red's player 2, whose own client has put his avatar away.
    room.Shoot(3, 2);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 120));
    room.match.StepFrames(30);
    for (const auto& totals : KillTotals(room)) EXPECT_EQ(totals, std::make_pair(0, 0));
    for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(room.Board(c).LastShown().has_value()) << c;
        EXPECT_EQ(room.Board(c).LastShown()->OwnScore + room.Board(c).LastShown()->OtherScore, 0) << c;
    }
}

TEST(TeamDeathmatchMatch, TwoHitsThatKillTogetherCreditTheSameKillerOnEveryClient) {
    TdmRoom room(3, {.roundDuration = 30.0f});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    // Red's player 2 survives one rifle hit; Blue's players 1 and 3 hit him in the same frame.
    for (int c = 0; c < 3; ++c) {
        room.match.Run(c, [](engine::World&) { PlayerStatManager::Instance()->TryFind(2)->Health = 150; });
    }
    room.Shoot(1, 2);
    room.Shoot(3, 2);
    room.match.StepFrames(20);
    std::vector<std::pair<int16_t, int16_t>> kills;
    for (int c = 0; c < 3; ++c) {
        room.WithAvatar(c, 2, [c](PlayerNetwork* a) { EXPECT_TRUE(a && a->PlayerKilled()) << c; });
        room.match.Run(c, [&](engine::World&) {
            const PlayerStatManager* stats = PlayerStatManager::Instance();
            kills.emplace_back(stats->TryFind(1)->KillCount, stats->TryFind(3)->KillCount);
        });
    }
    EXPECT_EQ(kills[0].first + kills[0].second, 1);
    EXPECT_EQ(kills[1], kills[0]);
    EXPECT_EQ(kills[2], kills[0]);
}

TEST(TeamDeathmatchMatch, TheMasterMovesTheTwoLowestKillersOfFiveBlueAgainstOneRed) {
    constexpr int kClients = 6;
    TdmRoom room(kClients, {.roundDuration = 5.0f, .teamPanel = false, .maxPlayers = 8});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::Playing); }, 900));
    for (int c = 0; c < kClients; ++c) {
        room.match.Run(c, [c](engine::World&) { RoomController::Instance()->JoinedTeam(c == 5 ? 2 : 1); });
    }
    room.match.StepFrames(10);
    // Players 1 to 5 on Blue with 4, 0, 3, 1, 2 kills on the master's records.
    room.match.Run(0, [](engine::World&) {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        ASSERT_EQ(stats->GetTeamPlayers(PlayerTeam::BlueTeam).size(), 5u);
        const int16_t kills[] = {4, 0, 3, 1, 2};
        for (int32_t id = 1; id <= 5; ++id) stats->TryFind(id)->KillCount = kills[id - 1];
    });
    // Never in free-for-all or the tutorial.
    for (GameModeTypes type : {GameModeTypes::FFA, GameModeTypes::TUTORIAL}) {
        room.match.Run(0, [type](engine::World&) {
            if (!Settings<GameModeSettings>::IsLoaded()) Settings<GameModeSettings>::Init(std::make_shared<GameModeSettings>(), true);
            Settings<GameModeSettings>::Instance()._selectedGameMode = type;
            InGameController::Instance()->BalanceTeams();
            Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::TDM;
        });
    }
    room.match.StepFrames(10);
    for (int c = 0; c < kClients; ++c) {
        room.match.Run(c, [c](engine::World&) { EXPECT_EQ(RoomController::Instance()->ourTeam, c == 5 ? 2 : 1) << c; });
    }

    // The round end balances: players 2 and 4 move to Red.
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 8));
    room.match.StepFrames(10);
    for (int c = 0; c < kClients; ++c) {
        const bool moved = c == 1 || c == 3;
        room.match.Run(c, [c, moved](engine::World&) { EXPECT_EQ(RoomController::Instance()->ourTeam, moved || c == 5 ? 2 : 1) << c; });
    }

    // Blue 3 against Red 2 (a Red player left) is even enough.
    room.match.Run(5, [&](engine::World&) { room.match.RoomClient(5).LeaveRoom(); });
    room.match.StepFrames(20);
    room.match.Run(0, [](engine::World&) {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        ASSERT_EQ(stats->GetTeamPlayers(PlayerTeam::BlueTeam).size(), 3u);
        ASSERT_EQ(stats->GetTeamPlayers(PlayerTeam::RedTeam).size(), 2u);
        InGameController::Instance()->BalanceTeams();
    });
    room.match.StepFrames(10);
    for (int c = 0; c < 5; ++c) {
        const bool red = c == 1 || c == 3;
        room.match.Run(c, [c, red](engine::World&) { EXPECT_EQ(RoomController::Instance()->ourTeam, red ? 2 : 1) << c; });
    }
}

}  // namespace
}  // namespace torvex::test

// A player who leaves for the main menu takes the match scene down with living avatars in it: the
// managers go with it, and nothing that goes after them fails.
TEST(TeamDeathmatchMatch, LeavingTheMatchSceneWithLivingAvatarsLogsNoError) {
    torvex::test::TdmRoom room(2, {.roundDuration = 30.0f});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2}); }, 600));
    room.match.Run(1, [](engine::World& world) {
        SceneList::RegisterScenes(world);
        // What the loading scene would have left for the menu.
        SceneList::AddMenuServices();
        engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
        world.Scenes().LoadScene(MainMenuScene::kName);
    });
    const auto failures = [&] {
        return room.match.Logs(1).Count(engine::LogType::Error) + room.match.Logs(1).Count(engine::LogType::Exception);
    };
    const int before = failures();
    room.match.StepFrames(3);
    room.match.Run(1, [](engine::World& world) { EXPECT_EQ(world.Scenes().ActiveSceneName(), MainMenuScene::kName); });
    room.match.Run(1, [](engine::World&) { EXPECT_EQ(InGameController::TryInstance(), nullptr); });
    EXPECT_EQ(failures(), before) << room.match.Logs(1).Dump();
}
