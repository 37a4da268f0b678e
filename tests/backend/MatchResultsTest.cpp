// The match scene's bridge to the backend: the safe check of a player who joins a match under
// way, and the upload of the match's rewards and statistics at its end.
#include "backend/BackendDataManager.h"
#include "backend/BackendGameManager.h"
#include "backend/PlayerBackendData.h"
#include "core/GameSettings.h"
#include "core/ScriptLocalization.h"
#include "match/EloSettings.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "match/modes/BasicGameMode.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/backend/BackendOperation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/InProcessMobileAnalytics.h"
#include "platform/services/Services.h"
#include "tests/support/LocalBackendWorld.h"
#include "tests/support/MatchSession.h"
#include "tests/support/MatchWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace torvex::test {
namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::PlayerBackendData;

// The master's session as far as the joiner's requests go: it counts them and never answers.
class SilentMaster final : public realtime::IRemoteCallReceiver {
public:
    void OnRemoteCall(const realtime::RemoteCall& call) override {
        // Calls with another name are let through uncounted, so whatever else the joiner's scene
        // sends cannot shift the expected numbers.
        if (call.Name == "RPC_RequestPlayerStats") ++requests;
    }
    int requests = 0;  // client 0's thread only
};

// A late joiner's match scene (client 1) in a room whose master (client 0) holds no scene, only
// a receiver on the session's view.
class SafeCheck : public testing::Test {
protected:
    // Client 0 enters first and has its receiver registered before client 1 builds a scene, so a
    // request sent right after the handshake starts is already counted.
    void SetUp() override {
        match.EnterRoom(0);
        match.Run(0, [&](engine::World&) {
            // No scene resumes the master's messages; its receiver reads them from the start.
            match.RoomClient(0).SetMessageQueueRunning(true);
            match.RoomClient(0).RegisterView(GameNetworkManager::kNetworkViewId, &master);
        });
        match.EnterRoom(1);
        // The joiner's match scene, loaded with the messages paused.
        match.BuildScene(1);
        match.StartHandshake(1);
        // No frame is stepped between the handshake and this block, so `entry` is the world time
        // at which the handshake began, and later times are measured from it.
        match.Run(1, [&](engine::World&) {
            manager = match.Scene(1).Bridge;
            entry = engine::Time::time();
        });
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the room client drops
    // its pointer to `master` while both still exist. It runs on client 0's thread, as the
    // registration did.
    void TearDown() override {
        match.Run(0, [&](engine::World&) { match.RoomClient(0).UnregisterView(GameNetworkManager::kNetworkViewId); });
    }
    bool InRoom(int client) { return match.RoomClient(client).InRoom(); }
    // The counter is written on client 0's thread, so it is read there too; `Run` has finished by
    // the time the copy is returned.
    int Requests() {
        int count = 0;
        match.Run(0, [&](engine::World&) { count = master.requests; });
        return count;
    }
    // The joiner came after the match began, and its backend records are the loading scene's.
    static MatchSessionOptions Options() {
        // Static because the initializer of `match` calls it during construction. The hook
        // receives the client's index and prepares client 1 alone, before its scene is built.
        MatchSessionOptions options;
        options.beforeScene = [](int client, engine::World&) {
            if (client != 1) return;
            Settings<NetworkLobbySettings>::Instance().IsLobbyPlayer = false;
            engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
        };
        return options;
    }

    // Declared before `match` and therefore destroyed after it: members go in reverse order, so
    // the receiver outlives the session that was given its address.
    SilentMaster master;
    engine::Ref<BackendGameManager> manager;  // client 1's
    float entry = 0.0f;
    MatchSession match{2, Options()};
};

// The test samples client 1's screen text while stepping until it has left the room, then steps on
// to see that nothing happens twice. Seven requests in about 21 seconds come to one per three
// seconds.
TEST_F(SafeCheck, WithNoAnswerTheJoinerAsksSevenTimesShowsTheErrorAndLeavesOnce) {
    // Times since entry cannot be negative, so -1 marks "not seen yet". If the text never appears,
    // -1 stays and misses the expected 21 by 22.
    float errorShownAt = -1.0f;
    // The text is fetched inside client 1's world, where the screen text is compared with it
    // later.
    const std::string error = [&] {
        std::string text;
        match.Run(1, [&](engine::World&) { text = ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured(); });
        return text;
    }();
    match.StepFrames(1);
    match.Run(1, [&](engine::World&) {
        EXPECT_TRUE(match.RoomClient(1).IsMessageQueueRunning()) << "resumed at match entry";
        EXPECT_TRUE(manager->IsSafeCheckRunning());
    });
    ASSERT_TRUE(match.StepUntil(
        [&] {
            match.Run(1, [&](engine::World&) {
                // The first sighting is kept and later ones are ignored. This is sampled before
                // the room check, so a text shown in the very step in which the client leaves
                // still gets its time.
                if (errorShownAt < 0.0f && RoomLoadingCanvas::Text() == error) errorShownAt = engine::Time::time() - entry;
            });
            return !InRoom(1);
        },
        60 * 30));
    EXPECT_NEAR(errorShownAt, 21.0f, 0.2f);
    // Another 300 frames after the leave give a repeated request, exit event or leave the chance
    // to show up in the counts below.
    match.StepFrames(60 * 5);
    EXPECT_EQ(Requests(), 7);
    match.Run(1, [&](engine::World&) {
        EXPECT_EQ(platform::services::Services::LocalMobileAnalytics().Count("SafeCheckExit"), 1);
        EXPECT_EQ(GameSettings::CurrentDisconnectReason(), DisconnectReason::SafecheckExit);
        EXPECT_FALSE(manager->IsSafeCheckRunning());
    });
    match.Run(0, [&](engine::World&) {
        EXPECT_EQ(match.RoomClient(0).Members().size(), 1u) << "the joiner left, once";
    });
}

// The master here never answers, so the test stops the check by hand once two requests have
// arrived. The wait is for exactly 2, so it ends before a third request can be counted.
TEST_F(SafeCheck, AJoinCompletedAfterTheSecondRequestEndsTheAsking) {
    ASSERT_TRUE(match.StepUntil([&] { return Requests() == 2; }, 60 * 10));
    match.Run(1, [&](engine::World&) { manager->StopSafeCheck(); });  // as the session does once joined
    // 1500 frames, 25 seconds at 60 a second, go past the 21 seconds after which an unanswered
    // check gives up in the test above. A check that was still alive would have asked again or
    // left the room by then.
    match.StepFrames(60 * 25);
    EXPECT_EQ(Requests(), 2);
    EXPECT_TRUE(InRoom(1));
    match.Run(1, [&](engine::World&) {
        EXPECT_EQ(platform::services::Services::LocalMobileAnalytics().Count("SafeCheckExit"), 0);
        // After two requests the counter stands at 3, one ahead of them. Code that reads it after
        // a stop must not expect zero.
        EXPECT_EQ(manager->TimeCounter(), 3) << "stopped where it stood, the counter kept";
    });
}

// The whole road on a real map: the master's session answers with the snapshot, the joiner's join
// completes and its session ends the safe check, so the joiner stays.
TEST(LateJoin, TheMastersSnapshotCompletesTheJoinAndEndsTheSafeCheck) {
    MatchSession match(2);
    match.EnterRoom(0);
    match.BuildScene(0);
    match.StartHandshake(0);
    // The master has to complete its own join before client 1 enters; otherwise the second client
    // would not be a late joiner.
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).joined.size() == 1; }));
    match.EnterRoom(1);
    match.BuildScene(1);
    match.Run(1, [&](engine::World&) { engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>(); });
    match.StartHandshake(1);
    const engine::Ref<BackendGameManager> bridge = match.Scene(1).Bridge;
    // Looks in client 1's own list for id 2, the second member of the room. The master's list
    // would not show that the joiner's side had finished.
    const auto joined = [&] {
        const std::vector<int32_t>& ids = match.Probe(1).joined;
        return std::find(ids.begin(), ids.end(), 2) != ids.end();
    };
    ASSERT_TRUE(match.StepUntil(joined, 60 * 10));
    // The count at the moment of joining is the baseline for the later comparison. At least one
    // request shows that the safe check had really been asking before it was stopped.
    const size_t requests = match.Probe(0).statRequests.size();
    EXPECT_GE(requests, 1u);
    match.Run(1, [&](engine::World&) { EXPECT_FALSE(bridge->IsSafeCheckRunning()); });
    // Longer than the 21 seconds an unanswered check takes to give up, so a check left running
    // would show as a further request, an exit event or a missing member.
    match.StepSeconds(25.0f);
    EXPECT_EQ(match.Probe(0).statRequests.size(), requests) << "no more requests once joined";
    EXPECT_TRUE(match.RoomClient(1).InRoom());
    match.Run(1, [](engine::World&) {
        EXPECT_EQ(platform::services::Services::LocalMobileAnalytics().Count("SafeCheckExit"), 0);
    });
}

// One client at the end of a 4-player match: records 1 (local) to 4, Blue (1, 2) won on kills.
class Upload : public MatchWorldOf<LocalBackendWorld> {
protected:
    // The base world is set up first, then lobby and Elo settings are replaced by newly made ones,
    // so the tests start from those types' defaults.
    void SetUpWorld() override {
        MatchWorldOf<LocalBackendWorld>::SetUpWorld();
        ReplaceSettings(std::make_shared<NetworkLobbySettings>());
        Settings<EloSettings>::Instance() = EloSettings();
    }

    // Returns void because `ASSERT_TRUE` leaves the function with a plain return. The login and
    // the data manager come before the match is built, and the records are added after its first
    // frame.
    void StartMatchEnd() {
        ASSERT_TRUE(LogInDevice("upload-device"));
        engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
        Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::TDM;
        const MatchSceneObjects scene = BuildMatch({.Mode = std::make_shared<BasicGameMode>()});
        RemoveTeamPanel(scene);
        PlayerStatManager* stats = scene.Stats;
        manager = scene.Bridge;
        StepFrames(1);
        // Kills fall and deaths rise with the id: player 1 has 4 kills, 1 death and Elo 1201,
        // player 4 has 1 kill, 4 deaths and Elo 1204. The scoreboard order is therefore 1, 2, 3,
        // 4.
        for (int32_t id = 1; id <= 4; ++id) {
            auto record = std::make_shared<PlayerBackendData>("player-" + std::to_string(id));
            record->InitializePlayerInfo(record->ID(), "", "", "P" + std::to_string(id), "", 3, 0, 0, 0, 0, 1200 + id, false);
            PlayerStats* player = stats->Add(id, record);
            player->SetPlayerTeamValue(id <= 2 ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam);
            player->KillCount = static_cast<int16_t>(5 - id);
            player->DeathCount = static_cast<int16_t>(id);
        }
        // The totals match the records: 4 + 3 = 7 for ids 1 and 2, and 2 + 1 = 3 for ids 3 and 4,
        // so Blue wins.
        stats->TeamTotalKillScores = {{1, 7}, {2, 3}};
        // Cleared last, so the calls made by the login and the scene do not count as uploads.
        client->ClearCalls();
        client->SetRecordAllCalls(true);
    }
    // Scripts sent, by name.
    std::map<std::string, std::vector<nlohmann::json>> Sent() const {
        std::map<std::string, std::vector<nlohmann::json>> sent;
        for (const auto& call : client->Calls()) {
            if (call.Operation != platform::backend::BackendOperation::ExecuteCloudScript) continue;
            // Scripts of one name keep the order in which they were sent, which the scoreboard
            // check relies on. `at` throws on a missing key, so a malformed call fails the test
            // instead of passing unnoticed.
            sent[call.Arguments.at("FunctionName").get<std::string>()].push_back(call.Arguments.at("FunctionParameter"));
        }
        return sent;
    }

    engine::Ref<BackendGameManager> manager;
};

// All rows share one scene. Each row clears the recorded calls, sets the role and room flags,
// caches the player list anew and then distributes, so a row's counts are its own.
WORLD_TEST_F(Upload, TheMasterSendsEveryPlayersResultsTheOthersAndPrivateRoomsNone) {
    StartMatchEnd();
    const struct {
        const char* what;
        bool master;
        bool privateRoom;
        bool botMatch;
        // Applies to each of the three scripts: 4 means twelve calls in all, 1 means three.
        size_t each;  // scripts of each kind
    } cases[] = {
        {"the master", true, false, false, 4},
        {"another member", false, false, false, 0},
        {"a private room's master", true, true, false, 0},
        {"a bot match", true, false, true, 1},
        {"a private bot match", true, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client->ClearCalls();
        GameNetworkManager::Instance().SetIsMaster(c.master);
        Settings<NetworkLobbySettings>::Instance().IsPrivateRoom = c.privateRoom;
        manager->CachePlayerList();
        manager->DistributeMatchRewards(c.botMatch);
        manager->DistributePlayerStatistics(c.botMatch);
        StepFrames(2);
        // Not const, because `operator[]` below must be able to add an empty list for a script
        // that was never sent; rows that expect 0 then compare 0 instead of failing on a missing
        // key.
        auto sent = Sent();
        for (const char* script : {"RequestUpdateMatchRewardExperience", "RequestUpdateMatchRewardSoftCurrency",
                                   "RequestUpdatePlayerStatistics"}) {
            EXPECT_EQ(sent[script].size(), c.each) << script;
        }
        if (c.each == 4) {
            // Blue won; the statistics come in scoreboard order with one round each.
            std::map<std::string, bool> won;
            // The reward scripts spell the key `PlayfabId`, the statistics script `PlayFabId`. The
            // lookups are case-sensitive, so the two cannot be swapped.
            for (const auto& args : sent["RequestUpdateMatchRewardSoftCurrency"]) won[args.at("PlayfabId")] = args.at("IsWon");
            EXPECT_EQ(won, (std::map<std::string, bool>{{"player-1", true}, {"player-2", true}, {"player-3", false}, {"player-4", false}}));
            std::vector<std::string> order;
            for (const auto& args : sent["RequestUpdatePlayerStatistics"]) {
                order.push_back(args.at("PlayFabId"));
                EXPECT_EQ(args.at("Round"), 1);
            }
            EXPECT_EQ(order, (std::vector<std::string>{"player-1", "player-2", "player-3", "player-4"}));
            // Index 3 is player 4: 5 - 4 = 1 kill and 4 deaths.
            EXPECT_EQ(sent["RequestUpdatePlayerStatistics"][3].at("Kill"), 1);
            EXPECT_EQ(sent["RequestUpdatePlayerStatistics"][3].at("Death"), 4);
        }
        // In a bot match the one upload is for the local player, record 1, whose Elo of 1200 + 1
        // goes out unchanged.
        if (c.each == 1) {
            EXPECT_EQ(sent["RequestUpdateMatchRewardExperience"][0].at("PlayfabId"), "player-1");
            EXPECT_EQ(sent["RequestUpdateMatchRewardExperience"][0].at("IsWon"), true);
            EXPECT_EQ(sent["RequestUpdatePlayerStatistics"][0].at("Elo"), 1201) << "a bot match keeps the Elo";
        }
    }
    StepFrames(30);  // the answers come in before the world ends
}

// Recomputes each request id from the script name and the player and compares it with the one
// sent. An id built from those inputs comes out the same on whichever client makes the upload.
WORLD_TEST_F(Upload, EveryUploadOfAPlayersMatchCarriesOneRequestIdWhoeverSendsIt) {
    StartMatchEnd();
    EXPECT_FALSE(manager->IsSafeCheckRunning()) << "the master announced at once";
    manager->CachePlayerList();
    manager->DistributeMatchRewards(false);
    manager->DistributePlayerStatistics(false);
    std::map<std::string, std::string> ids;  // request id -> script and player
    // No frame is stepped after the distribution, so the calls must already be recorded when the
    // two methods return.
    for (const auto& call : client->Calls()) {
        if (call.Operation != platform::backend::BackendOperation::ExecuteCloudScript) continue;
        const std::string id = call.Arguments.at("RequestId");
        const auto& args = call.Arguments.at("FunctionParameter");
        const std::string player = args.contains("PlayFabId") ? args.at("PlayFabId") : args.at("PlayfabId");
        const std::string what = call.Arguments.at("FunctionName").get<std::string>() + "/" + player;
        // `emplace` reports false when the id is already in the map, which would mean that two
        // different uploads share it.
        EXPECT_TRUE(ids.emplace(id, what).second) << "one id per script and player: " << id;
        EXPECT_EQ(id, BackendGameManager::UploadRequestId(call.Arguments.at("FunctionName"), "", player));
        EXPECT_LE(id.size(), 128u);
    }
    // Three scripts for four players.
    EXPECT_EQ(ids.size(), 12u);
    StepFrames(30);
    // With the same script and player, a different room must still give a different id, or two
    // matches of one player would share it.
    EXPECT_NE(BackendGameManager::UploadRequestId("s", "Room-A", "p"), BackendGameManager::UploadRequestId("s", "Room-B", "p"));
}

}  // namespace
}  // namespace torvex::test
