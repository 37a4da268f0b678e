// The backend's side of the match results: the room server tells it which rooms exist, who is in
// them and who their master is, and its ledger what each match was; the three match-result scripts
// take a result only for a match it saw end, from the player or the room's current master, once per
// player and match, within the kills and deaths it relayed.
#include "backend/WeaponWireRecord.h"
#include "core/GameEnums.h"
#include "platform/backend/CloudScriptRequest.h"
#include "platform/backend/PlayerCombinedInfoRequest.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

class MatchResultsBackend : public testing::Test {
protected:
    static constexpr int kClients = 4;

    void SetUp() override {
        for (int i = 0; i < kClients; ++i) {
            const auto login = run.LogInDevice(i, "results-device-" + std::to_string(i));
            ASSERT_TRUE(login);
            tickets.push_back(login->SessionTicket);
            ids.push_back(login->PlayerId);
            auths.push_back(run.RoomAuthentication(*login));
        }
        run.RunAll([&](int i, engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            room.SetLocalMemberProperties({{"PlayfabId", ids[static_cast<size_t>(i)]}});
            room.SetAuthValues(auths[static_cast<size_t>(i)]);
            room.Connect("v3.0.6");
        });
        ASSERT_TRUE(run.StepUntilAll([](int, engine::World&) { return realtime::IRoomClient::Current()->InLobby(); }));
        // 0, 1 and 2 play the match; 3 is in a room of his own.
        Enter(0, true, "Results");
        Enter(1, false, "Results");
        Enter(2, false, "Results");
        Enter(3, true, "Elsewhere");
    }

    void Enter(int client, bool create, const std::string& name) {
        run.Run(client, [&](engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            if (create) room.CreateRoom(name, {}, {});
            else room.JoinRoom(name);
        });
        ASSERT_TRUE(run.StepUntil([&] {
            bool in = false;
            run.Run(client, [&](engine::World&) { in = realtime::IRoomClient::Current()->InRoom(); });
            return in;
        }));
    }

    // The script sent straight to the server by the client's session.
    platform::backend::BackendResult<platform::backend::CloudScriptResult> Send(int client, const std::string& script,
                                                                               const Json& arguments,
                                                                               const std::string& requestId = {}) {
        platform::backend::CloudScriptRequest request;
        request.FunctionName = script;
        request.FunctionParameter = arguments;
        request.Revision = platform::backend::CloudScriptRequest::RevisionSelection::Specific;
        request.SpecificRevision = 360;
        request.RequestId = requestId;
        return run.Backend().Server().ExecuteCloudScript(tickets[static_cast<size_t>(client)], request);
    }
    Json Reward(int player, int32_t kills = 3) const {
        return {{"PlayfabId", ids[static_cast<size_t>(player)]}, {"IsWon", true}, {"KillCount", kills}};
    }
    Json Statistics(int player) const {
        return {{"PlayFabId", ids[static_cast<size_t>(player)]}, {"Kill", 3}, {"Death", 1}, {"Round", 1}, {"Elo", 1100}};
    }
    // What the player's account holds: currencies and statistics.
    Json Holdings(int player) {
        platform::backend::PlayerCombinedInfoRequest request;
        request.GetUserVirtualCurrency = true;
        request.GetPlayerStatistics = true;
        const auto info = run.Backend().Server().GetPlayerCombinedInfo(tickets[static_cast<size_t>(player)], request);
        EXPECT_TRUE(info.Ok());
        Json out = Json::object();
        for (const auto& [code, amount] : *info.Value().UserVirtualCurrency) out[code] = amount;
        for (const auto& statistic : *info.Value().PlayerStatistics) out[statistic.StatisticName] = statistic.Value;
        return out;
    }
    void LeaveRoom(int client) {
        run.Run(client, [](engine::World&) { realtime::IRoomClient::Current()->LeaveRoom(); });
        run.StepFrames(3);
    }
    // The master publishes the match state, as the game does.
    void PublishState(GameStates state) {
        run.Run(0, [&](engine::World&) {
            realtime::IRoomClient::Current()->SetRoomProperties({{"State", static_cast<int32_t>(state)}});
        });
        run.StepFrames(3);
    }
    // Member ids follow the join order of the room: client i is member i + 1; its avatar's view is
    // the first it allocates.
    static int32_t ViewOf(int client) { return (client + 1) * 1000 + 1; }
    // The calls of one kill: the shooter's hit on the victim's avatar (unless none), then the
    // victim's death naming the killer, then his respawn.
    void Frag(int killer, int victim, bool hit = true, int32_t weaponId = -1) {
        const int32_t killerId = killer + 1;
        if (hit) {
            run.Run(killer, [&](engine::World&) {
                realtime::IRoomClient::Current()->SendCall(ViewOf(victim), "RPC_DamagePlayer", realtime::RpcTarget::AllViaServer,
                                                           {killerId, realtime::Bytes{1, 2, 3}, uint8_t{0}});
            });
            run.StepFrames(2);
        }
        run.Run(victim, [&](engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            realtime::Value weapon = std::monostate{};
            if (weaponId >= 0) {
                WeaponWireRecord record;
                record.WeaponId = static_cast<uint8_t>(weaponId);
                const auto bytes = record.Encode();
                weapon = realtime::Bytes(bytes.begin(), bytes.end());
            }
            room.SendCall(ViewOf(victim), "RPC_KillPlayer", realtime::RpcTarget::All, {killerId, weapon, uint8_t{0}});
        });
        run.StepFrames(2);
        // The master places him before he comes back.
        run.Run(0, [&](engine::World&) {
            realtime::IRoomClient::Current()->SendCall(kSessionView, "RPC_SetPlayerPosition", realtime::RpcTarget::AllViaServer,
                                                       {int32_t{victim + 1}, uint8_t{0}});
        });
        run.StepFrames(2);
        run.Run(victim, [&](engine::World&) {
            realtime::IRoomClient::Current()->SendCall(ViewOf(victim), "RPC_PlayerRespawn", realtime::RpcTarget::Others, {});
        });
        run.StepFrames(2);
    }
    // The match session's view, on which the master places players.
    static constexpr int32_t kSessionView = 100;
    void JoinTeam(int client, uint8_t team) {
        run.Run(client, [&](engine::World&) { realtime::IRoomClient::Current()->SetLocalMemberProperties({{"PlayerTeam", team}}); });
        run.StepFrames(2);
    }
    // A match of clients 0, 1 and 2: 2 kills 1 three times, 0 kills 2 once. In team deathmatch with
    // 0 and 1 on Blue and 2 on Red, Red wins.
    void PlayMatch() {
        PublishState(GameStates::Playing);
        for (int i = 0; i < 3; ++i) Frag(2, 1);
        Frag(0, 2);
        PublishState(GameStates::GameEnd);
    }

    MultiClientFixture run{kClients};
    std::vector<std::string> tickets;
    std::vector<std::string> ids;
    std::vector<realtime::AuthValues> auths;
};

constexpr const char* kScripts[] = {"RequestUpdateMatchRewardExperience", "RequestUpdateMatchRewardSoftCurrency",
                                    "RequestUpdatePlayerStatistics"};

TEST_F(MatchResultsBackend, AnotherPlayersResultIsTakenOnlyFromTheCurrentMasterOfHisRoom) {
    const auto arguments = [&](const std::string& script, int player) {
        return script == "RequestUpdatePlayerStatistics" ? Statistics(player) : Reward(player);
    };
    const Json before2 = Holdings(2);
    const Json before3 = Holdings(3);
    for (const std::string script : kScripts) {
        SCOPED_TRACE(script);
        // A member who is not the master forges his teammate's result; the master names a player of another room.
        const struct {
            int sender;
            int player;
        } forged[] = {{1, 2}, {2, 1}, {3, 2}, {0, 3}};
        for (const auto& f : forged) {
            const engine::LogCapture logs;
            const auto result = Send(f.sender, script, arguments(script, f.player), "forged-" + std::to_string(f.sender));
            ASSERT_FALSE(result.Ok()) << f.sender << " for " << f.player;
            EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams);
            EXPECT_TRUE(logs.Contains(engine::LogType::Error, "current master of a room he is in"));
        }
    }
    EXPECT_EQ(Holdings(2), before2);
    EXPECT_EQ(Holdings(3), before3);
}

TEST_F(MatchResultsBackend, OneMatchIsGrantedOncePerPlayerAndANewMastersRepeatIsAnsweredFromTheFirstResult) {
    PlayMatch();
    const Json before = Holdings(2);
    for (const std::string script : kScripts) {
        const Json args = script == "RequestUpdatePlayerStatistics" ? Statistics(2) : Reward(2);
        const auto first = Send(0, script, args, script + "/Results/" + ids[2]);
        ASSERT_TRUE(first.Ok()) << script << ": " << first.Error().Report();
        // Another request id in the same match changes nothing.
        const auto again = Send(0, script, args, script + "/again");
        EXPECT_FALSE(again.Ok()) << script;
    }
    const Json granted = Holdings(2);
    EXPECT_NE(granted, before);
    EXPECT_EQ(granted.at("Kill"), 3);

    // The master leaves before "gerg" reaches the others: member 1 is master now and repeats the grant.
    LeaveRoom(0);
    for (const std::string script : kScripts) {
        const Json args = script == "RequestUpdatePlayerStatistics" ? Statistics(2) : Reward(2);
        const auto repeat = Send(1, script, args, script + "/Results/" + ids[2]);
        ASSERT_TRUE(repeat.Ok()) << script << ": " << repeat.Error().Report();
        EXPECT_FALSE(Send(0, script, args, script + "/Results/" + ids[2]).Ok()) << "the old master is no longer in the room";
    }
    EXPECT_EQ(Holdings(2), granted) << "applied once";

    // A player naming himself with no match the room server saw (a bot match) is paid once per bot match's time.
    const Json own = Reward(3);
    EXPECT_TRUE(Send(3, "RequestUpdateMatchRewardSoftCurrency", own).Ok());
    EXPECT_FALSE(Send(3, "RequestUpdateMatchRewardSoftCurrency", own, "fresh").Ok());
}

TEST_F(MatchResultsBackend, AResultIsTakenOnlyOnceTheRoomServerSawItsMatchEnd) {
    const Json before = Holdings(1);
    const auto refused = [&](const char* when) {
        for (const std::string script : kScripts) {
            const engine::LogCapture logs;
            const Json args = script == "RequestUpdatePlayerStatistics" ? Statistics(1) : Reward(1, 0);
            const auto result = Send(0, script, args, script + "/" + when);
            ASSERT_FALSE(result.Ok()) << script << " " << when;
            EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams);
            EXPECT_TRUE(logs.Contains(engine::LogType::Error, "saw no match of the player end")) << script << " " << when;
        }
    };
    refused("before the match");
    PublishState(GameStates::Playing);
    refused("while it runs");
    EXPECT_EQ(Holdings(1), before);
    PublishState(GameStates::GameEnd);
    EXPECT_TRUE(Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(1, 0)).Ok());
}

TEST_F(MatchResultsBackend, AMatchPlayedToGameEndPaysEachMemberOnceAndNoOneWhoWasNotInIt) {
    PlayMatch();
    LeaveRoom(3);
    Enter(3, false, "Results");  // after the match
    const Json late = Holdings(3);
    std::vector<Json> before;
    for (int i = 0; i < kClients; ++i) before.push_back(Holdings(i));
    for (const std::string script : kScripts) {
        SCOPED_TRACE(script);
        for (int player = 0; player < 3; ++player) {
            const Json args = script == "RequestUpdatePlayerStatistics"
                                  ? Json{{"PlayFabId", ids[static_cast<size_t>(player)]}, {"Kill", 0}, {"Death", 0}, {"Round", 1}, {"Elo", 1000}}
                                  : Reward(player, 0);
            const auto paid = Send(0, script, args, script + "/" + std::to_string(player));
            EXPECT_TRUE(paid.Ok()) << player << ": " << paid.Error().Report();
            EXPECT_FALSE(Send(0, script, args, script + "/again/" + std::to_string(player)).Ok()) << player << " twice";
            EXPECT_FALSE(Send(player, script, args, script + "/own/" + std::to_string(player)).Ok()) << player << " by himself";
        }
        const engine::LogCapture logs;
        const Json args = script == "RequestUpdatePlayerStatistics" ? Statistics(3) : Reward(3, 0);
        EXPECT_FALSE(Send(0, script, args, "late").Ok()) << "player 3 joined after the match";
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, "saw no match of the player end"));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(Holdings(i).at("SC"), before[static_cast<size_t>(i)].at("SC")) << i;
        EXPECT_EQ(Holdings(i).value("Round", 0), before[static_cast<size_t>(i)].value("Round", 0) + 1) << i;
    }
    EXPECT_EQ(Holdings(3), late);
}

TEST_F(MatchResultsBackend, KillsAndDeathsAboveTheRoomServersCountAreRefused) {
    PublishState(GameStates::Playing);
    for (int i = 0; i < 3; ++i) Frag(2, 1);
    Frag(0, 2);
    Frag(1, 0, false);  // 0 reports his death naming 1, who never hit him: it credits nobody
    PublishState(GameStates::GameEnd);
    const auto statistics = [&](int player, int32_t kills, int32_t deaths) {
        return Json{{"PlayFabId", ids[static_cast<size_t>(player)]}, {"Kill", kills}, {"Death", deaths}, {"Round", 1}, {"Elo", 1000}};
    };
    const struct {
        int player;
        int32_t kills;
        int32_t deaths;
    } above[] = {{2, 4, 1}, {2, 3, 2}, {1, 1, 3}, {0, 2, 1}, {0, 1, 2}};
    for (const auto& a : above) {
        const engine::LogCapture logs;
        const auto result = Send(0, "RequestUpdatePlayerStatistics", statistics(a.player, a.kills, a.deaths));
        ASSERT_FALSE(result.Ok()) << a.player << ": " << a.kills << "/" << a.deaths;
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, "is more than the room server saw")) << a.player;
    }
    EXPECT_FALSE(Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(2, 4)).Ok());
    EXPECT_TRUE(Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(2, 3)).Ok());
    EXPECT_TRUE(Send(0, "RequestUpdatePlayerStatistics", statistics(2, 3, 1)).Ok());
    EXPECT_TRUE(Send(0, "RequestUpdatePlayerStatistics", statistics(0, 1, 1)).Ok());
}

TEST_F(MatchResultsBackend, ALeaverIsSettledOnceByTheMasterAfterHeLeft) {
    PublishState(GameStates::Playing);
    const Json before = Holdings(2);
    const Json settlement = {{"PlayFabId", ids[2]}, {"Kill", 0}, {"Death", 0}, {"Round", 0}, {"Elo", 980}};
    EXPECT_FALSE(Send(0, "RequestUpdatePlayerStatistics", settlement, "early").Ok()) << "he has not left";
    LeaveRoom(2);
    // Every remaining client sends it; only the master's first copy counts.
    EXPECT_FALSE(Send(1, "RequestUpdatePlayerStatistics", settlement, "from-1").Ok());
    const auto settled = Send(0, "RequestUpdatePlayerStatistics", settlement, "from-0");
    ASSERT_TRUE(settled.Ok()) << settled.Error().Report();
    EXPECT_FALSE(Send(0, "RequestUpdatePlayerStatistics", settlement, "from-0-again").Ok());
    EXPECT_EQ(Holdings(2).at("Elo"), 980);
    Json expected = before;
    expected["Elo"] = 980;
    EXPECT_EQ(Holdings(2), expected) << "his counts stay as they were";

    PublishState(GameStates::GameEnd);
    EXPECT_FALSE(Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(2, 0)).Ok()) << "he left mid-match";
    EXPECT_TRUE(Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(1, 0)).Ok());
}

// The weapon ladder's first step (10 kills with weapons 1 to 7) pays once the kills the room
// server relayed reach it, counted when the match's experience result is accepted.
TEST_F(MatchResultsBackend, AKillMissionPaysOnceTheRoomServersKillsReachItsStep) {
    const Json claim = {{"MissionId", "KillEnemiesWithWeapon_0"}, {"MissionType", "Weapon"}, {"MissionStep", 0},
                        {"RewardedVideo", false}, {"CatalogVersion", "OfflineCatalog"}};
    PublishState(GameStates::Playing);
    for (int i = 0; i < 9; ++i) Frag(2, 1, true, 5);
    Frag(2, 1, true, 8);  // a pistol: not one of the ladder's weapons
    PublishState(GameStates::GameEnd);
    EXPECT_FALSE(Send(2, "RequestCollectMissionReward", claim).Ok()) << "no result of the match was accepted yet";
    ASSERT_TRUE(Send(0, "RequestUpdateMatchRewardExperience", Reward(2, 0)).Ok());
    EXPECT_TRUE(Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(2, 0)).Ok());
    EXPECT_FALSE(Send(2, "RequestCollectMissionReward", claim).Ok()) << "9 of the 10 kills are the ladder's";

    PublishState(GameStates::Playing);
    Frag(2, 1, true, 5);
    PublishState(GameStates::GameEnd);
    EXPECT_FALSE(Send(2, "RequestCollectMissionReward", claim).Ok()) << "the second match's result is not in yet";
    ASSERT_TRUE(Send(0, "RequestUpdateMatchRewardExperience", Reward(2, 1)).Ok());
    EXPECT_FALSE(Send(0, "RequestUpdateMatchRewardExperience", Reward(2, 1)).Ok()) << "a repeat is refused";
    const auto paid = Send(2, "RequestCollectMissionReward", claim);
    ASSERT_TRUE(paid.Ok()) << paid.Error().Report();
    EXPECT_FALSE(Send(2, "RequestCollectMissionReward", claim).Ok()) << "paid once";
}

// The room server decides who won from the lobby's mode, the teams its members published and the
// kills it relayed: every upload says "IsWon", and only the winners are paid a win.
TEST_F(MatchResultsBackend, TheWinnersAreThoseTheRoomServerSawWin) {
    run.Run(0, [](engine::World&) { realtime::IRoomClient::Current()->SetRoomProperties({{"C0", uint8_t{0}}}); });
    JoinTeam(0, 1);
    JoinTeam(1, 1);
    JoinTeam(2, 1);
    // Player 3 comes over from his room already on Red: the team he joins with counts.
    LeaveRoom(3);
    run.Run(3, [](engine::World&) { realtime::IRoomClient::Current()->SetLocalMemberProperties({{"PlayerTeam", uint8_t{2}}}); });
    Enter(3, false, "Results");
    PublishState(GameStates::Playing);
    JoinTeam(2, 2);  // a team change in the match counts
    for (int i = 0; i < 3; ++i) Frag(2, 1);
    Frag(0, 2);
    PublishState(GameStates::GameEnd);
    const int32_t paid[] = {50, 50, 150 + 50, 150 + 50};
    for (int player = 0; player < kClients; ++player) {
        const Json before = Holdings(player);
        const auto result = Send(0, "RequestUpdateMatchRewardSoftCurrency", Reward(player, 0));
        ASSERT_TRUE(result.Ok()) << player << ": " << result.Error().Report();
        EXPECT_EQ(result.Value().FunctionResult, Json(paid[player])) << player;
        EXPECT_EQ(Holdings(player).at("SC"), before.at("SC").get<int32_t>() + paid[player]) << player;
    }
}

// A victim who respawns without the master's placement is still dead to the room server: a pair
// feeding each other kills gets one.
TEST_F(MatchResultsBackend, KillsFedWithoutTheMastersPlacementCountOnce) {
    PublishState(GameStates::Playing);
    for (int i = 0; i < 5; ++i) {
        run.Run(2, [&](engine::World&) {
            realtime::IRoomClient::Current()->SendCall(ViewOf(1), "RPC_DamagePlayer", realtime::RpcTarget::AllViaServer,
                                                       {int32_t{3}, realtime::Bytes{1, 2, 3}, uint8_t{0}});
        });
        run.StepFrames(2);
        run.Run(1, [&](engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            room.SendCall(ViewOf(1), "RPC_KillPlayer", realtime::RpcTarget::All, {int32_t{3}, std::monostate{}, uint8_t{0}});
            room.SendCall(ViewOf(1), "RPC_PlayerRespawn", realtime::RpcTarget::Others, {});
        });
        run.StepFrames(2);
    }
    PublishState(GameStates::GameEnd);
    const auto matches = run.Rooms().Server().MatchesWith(ids[2]);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].Find(ids[2])->Kills, 1);
    EXPECT_EQ(matches[0].Find(ids[1])->Deaths, 1);
    EXPECT_FALSE(Send(0, "RequestUpdatePlayerStatistics",
                      {{"PlayFabId", ids[2]}, {"Kill", 2}, {"Death", 0}, {"Round", 1}, {"Elo", 1000}}).Ok());
}

}  // namespace
}  // namespace torvex::test
