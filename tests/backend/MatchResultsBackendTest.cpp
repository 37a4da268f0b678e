// The backend's side of the match results: the room server tells it which rooms exist, who is in
// them and who their master is, and the three match-result scripts take another player's results
// only from the current master of a room that player is in, once per player and match.
#include "platform/backend/CloudScriptRequest.h"
#include "platform/backend/PlayerCombinedInfoRequest.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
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

    // A player naming himself (a bot match) is paid within the reward interval only.
    const Json own = Reward(3);
    EXPECT_TRUE(Send(3, "RequestUpdateMatchRewardSoftCurrency", own).Ok());
    EXPECT_FALSE(Send(3, "RequestUpdateMatchRewardSoftCurrency", own, "fresh").Ok());
}

}  // namespace
}  // namespace torvex::test
