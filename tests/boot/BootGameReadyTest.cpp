// The whole launch, booted from the first scene against the local backend: login, the launch data
// sequence and the game-ready event, with the failures each step must ride out.
#include <algorithm>
#include <string>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/BackendMainMenuManager.h"
#include "core/EventManager.h"
#include "core/RemoteLogger.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventGameReadyToStart.h"
#include "match/EloSettings.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MatchEndSettings.h"
#include "menu/LevelSystem.h"
#include "menu/NewsSettings.h"
#include "menu/RewardData.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/DataFiles.h"
#include "platform/backend/BackendOperation.h"
#include "platform/services/InProcessMobileAnalytics.h"
#include "tests/boot/BootWorld.h"
#include "tests/support/TestFiles.h"

namespace {

using platform::backend::BackendOperation;
using PlayerService::Local::BackendLocalLayer;
using torvex::test::BootWorld;

// The handler is a plain function and cannot reach the fixture, so the count lives outside it.
// Being thread_local, it is not shared with a world that runs on another thread.
thread_local int t_gameReady = 0;
void OnGameReady(EventGameReadyToStart&) { ++t_gameReady; }

// Boots the whole launch and counts the game-ready events, so that a launch that ends twice fails
// just as one that never ends does.
class BootGameReady : public BootWorld {
protected:
    // The count goes back to zero with each set-up. Tests that restart the world expect exactly
    // one event from the new boot, which a count left over from the boot before would spoil.
    void SetUpWorld() override {
        BootWorld::SetUpWorld();
        t_gameReady = 0;
        EventManager::RegisterHandler<EventGameReadyToStart>(&OnGameReady);
    }
    // Unregisters the same function pointer that was registered, while the base world is still up:
    // the reverse of the set-up order.
    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventGameReadyToStart>(&OnGameReady);
        BootWorld::TearDownWorld();
    }

    // Boots from scene 0 until the game is ready, then runs on a while to catch a second event.
    void BootToGameReady() {
        World().Scenes().LoadScene(0);
        // A failed ASSERT leaves only this helper; the calling test runs on, so its later checks
        // may fail as a consequence. Look at the first failure and its log dump.
        ASSERT_TRUE(StepUntil([] { return t_gameReady > 0; }, 3000)) << Logs().Dump();
        // Forty seconds is far longer than the three-second retry delay tested below, so a late
        // retry that announced the game a second time would be counted.
        StepSeconds(40.0f);
        EXPECT_EQ(t_gameReady, 1) << Logs().Dump();
    }

    // The main menu applies the remote configuration.
    void BootToMainMenu() {
        World().Scenes().LoadScene(0);
        ASSERT_TRUE(StepUntil([] { return t_gameReady > 0; }, 3000)) << Logs().Dump();
        // The menu scene is loaded only after game-ready, since the launch data has to be there
        // first; the two seconds after it give the menu time to apply the configuration.
        World().Scenes().LoadScene(Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU);
        StepSeconds(2.0f);
    }

    // Looks the layer up on each call, so no reference from before a restart is kept. It must not
    // be called before the boot has created the layer, because the pointer is not checked.
    static BackendLocalLayer& Cache() { return *BackendLocalLayer::TryInstance(); }
};

const platform::backend::BackendError kDown(platform::backend::BackendErrorCode::InternalServerError, "backend down");

WORLD_TEST_F(BootGameReady, ANewAccountBootsToOneGameReadyWithTheBackendsData) {
    BootToGameReady();
    const std::string id = PlayerService::Data::BackendDataManager::LocalPlayerBackendID();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Cache().Id, id);
    // The new account is named "Player-" + id; the record keeps a cut form of it.
    EXPECT_FALSE(Cache().DisplayName().empty());
    // rfind with position 0 can match only at the start, so this tests that the stored name is a
    // prefix of the full one. An empty name would pass as a prefix of anything, which is why
    // emptiness is ruled out first.
    EXPECT_EQ(("Player-" + id).rfind(Cache().DisplayName(), 0), 0u) << Cache().DisplayName();
    ASSERT_NE(RemoteLogger::TryInstance(), nullptr);
    EXPECT_EQ(RemoteLogger::Instance()->SenderName(), Cache().DisplayName()) << "the remote log names the player";
    EXPECT_EQ(Cache().Level, 1);
    EXPECT_EQ(Cache().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 1000);
    EXPECT_FALSE(Cache().Weapons.empty());

    // The title data, the reward tables and the news all arrived.
    EXPECT_EQ(EloSettings::Instance().Data.StarterElo(), 1000);
    EXPECT_EQ(MatchEndSettings::Instance().MatchEndRewards.SoftCurrency.Win, 150);
    EXPECT_TRUE(Logs().Contains("Rewards obtained"));
    EXPECT_FALSE(LevelSystem::RewardData().ExperienceLevelData.empty());
    EXPECT_TRUE(Settings<NewsSettings>::Instance().News.has_value());

    // The steps in their order, each once.
    EXPECT_EQ(StepsLogged({"start-up handed over", "logged in as", "Rewards obtained", "local player data received",
                           "the game is ready to start"}),
              (std::vector<std::string>{"start-up handed over", "logged in as", "Rewards obtained",
                                        "local player data received", "the game is ready to start"}));
    EXPECT_EQ(Logs().CountContaining("the game is ready to start"), 1);
}

// Makes one launch step fail at a time and expects the same ending each time: one game-ready
// event, whether the step is repeated or replaced by defaults.
WORLD_TEST_F(BootGameReady, EveryFailingStepStillEndsInOneGameReady) {
    struct Case {
        const char* name;
        BackendOperation operation;
        int failures;
        bool retried;  // false: the launch goes on with defaults instead
    };
    const Case cases[] = {
        {"catalog", BackendOperation::GetCatalogItems, 2, true},
        {"reward tables", BackendOperation::ExecuteCloudScript, 1, false},  // the first script of the launch
        {"player data", BackendOperation::GetPlayerCombinedInfo, 1, true},
        {"server time", BackendOperation::GetServerTime, 3, true},
        {"title data", BackendOperation::GetTitleData, 2, true},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to any failure inside the loop, including those raised in
        // BootToGameReady.
        SCOPED_TRACE(c.name);
        // Each case starts from a restarted world, and its failures are set after the restart so
        // that they hit the boot that follows.
        RestartWorld();
        Client().FailNext(c.operation, c.failures, kDown);
        BootToGameReady();
        // A retried step needs one call more than its failures: server time fails 3 times, so at
        // least 4 calls. The reward tables fail once and are not retried, so 1 is enough. The
        // check is a lower bound because a launch can use the same operation for other requests,
        // as it does with scripts.
        EXPECT_GE(Client().CountCalls(c.operation), c.failures + (c.retried ? 1 : 0));
    }
}

// Only the catalog fails, yet title data and news are also asked three times: two failed rounds
// and one good one. The three requests form one step, and a failure of one repeats them all.
WORLD_TEST_F(BootGameReady, ACatalogFailureRepeatsTheWholeRequestStep) {
    Client().FailNext(BackendOperation::GetCatalogItems, 2, kDown);
    BootToGameReady();
    EXPECT_EQ(Client().CountCalls(BackendOperation::GetCatalogItems), 3);
    EXPECT_EQ(Client().CountCalls(BackendOperation::GetTitleData), 3);
    EXPECT_EQ(Client().CountCalls(BackendOperation::GetTitleNews), 3);
    EXPECT_EQ(Logs().CountContaining("Trying again for catalog skin data. Reason : backend down"), 2);
}

WORLD_TEST_F(BootGameReady, AFailedRewardTableScriptUsesTheBuiltInTables) {
    // One failure is enough, as the reward tables are the first script the launch runs.
    Client().FailNext(BackendOperation::ExecuteCloudScript, 1, kDown);
    BootToGameReady();
    const RewardData& tables = LevelSystem::RewardData();
    const RewardData defaults = RewardData::Defaults();
    EXPECT_EQ(tables.ExperienceLevelData, defaults.ExperienceLevelData);
    // Comparing with the defaults alone would also pass if both tables were empty. The fixed size
    // rules that out, and it has to be an ASSERT because front and back on an empty vector are
    // undefined.
    ASSERT_EQ(tables.ExperienceLevelData.size(), 50u);
    EXPECT_EQ(tables.ExperienceLevelData.front(), 100);
    EXPECT_EQ(tables.ExperienceLevelData.back(), 5000);
    EXPECT_EQ(tables.SoftCurrencyLevelData, std::vector<int32_t>(50, 1000));
    EXPECT_EQ(tables.HardCurrencyLevelData, std::vector<int32_t>(50, 5));
    EXPECT_TRUE(Logs().Contains("ERROR WHILE OBTAINING REWARD DATA : backend down"));
    const auto* event = platform::services::Services::LocalMobileAnalytics().FindLastEvent("OnResultRewardData_Error");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->values.at("ErrorMessage"), "backend down");
}

WORLD_TEST_F(BootGameReady, AFailedPlayerDataLoadIsAskedAgainAfterThreeSeconds) {
    Client().FailNext(BackendOperation::GetPlayerCombinedInfo, 1, kDown);
    World().Scenes().LoadScene(0);
    std::vector<double> times;
    // The predicate also serves as a probe. When the call count exceeds the number of stored
    // times, it stores the current one: the first request gives 1 > 0, later steps give 1 > 1 and
    // store nothing, and the retry gives 2 > 1. Unscaled time is used so that a changed time scale
    // cannot distort the gap.
    ASSERT_TRUE(StepUntil(
        [&] {
            if (Client().CountCalls(BackendOperation::GetPlayerCombinedInfo) > static_cast<int>(times.size())) {
                times.push_back(World().GetTime().unscaledTimeExact);
            }
            return t_gameReady > 0;
        },
        3000))
        << Logs().Dump();
    // One failed request and one good one. The ASSERT also guards the indexing below.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 3.0);
    EXPECT_TRUE(Logs().Contains("Trying again for local player data. Reason : backend down"));
}

// Covers three kinds of title data in one boot: a readable record is applied, a null record is
// reported and ignored, and a missing record leaves the asset values without a report.
WORLD_TEST_F(BootGameReady, TitleDataAppliesWhatReadsAndKeepsTheAssetsOtherwise) {
    // The shipped title data with a new lobby send rate, an Elo record that reads as none and no
    // match-end rewards.
    nlohmann::json titleData = World().GetAssets().ReadJson("backend/title_data.json");
    titleData["NetworkLobbySettings_v5.5"]["photonSendRate"] = 25;
    titleData["EloSettings_v5.5"] = nullptr;
    titleData.erase("MatchEndRewards");
    // The altered file must be in place before the restart, as the boot that follows is the one
    // that has to read it.
    BackendOptions.TitleDataFile = DataDir() / "title_data.json";
    torvex::test::WriteBytes(BackendOptions.TitleDataFile, titleData.dump());
    RestartWorld();

    BootToGameReady();
    EXPECT_EQ(NetworkLobbySettings::Instance().Data.RealtimeSendRate(), 25);
    // The null Elo record accounts for the single line; the erased match-end rewards must not add
    // a second.
    EXPECT_EQ(Logs().CountContaining("Json converted data is null. Ignoring"), 1) << Logs().Dump();
    const nlohmann::json assets = World().GetAssets().ReadJson("settings/EloSettings.json");
    // The expected value is read from the asset instead of being written here, so the test still
    // holds when the asset is retuned.
    EXPECT_EQ(EloSettings::Instance().Data.StarterElo(), assets["Data"]["starterElo"].get<int32_t>());
    const nlohmann::json matchEnd = World().GetAssets().ReadJson("settings/MatchEndSettings.json");
    EXPECT_EQ(MatchEndSettings::Instance().MatchEndRewards.Experience.PerKill,
              matchEnd["MatchEndRewards"]["Experience"]["PerKill"].get<int32_t>());
}

WORLD_TEST_F(BootGameReady, AReconnectRefreshKeepsTryingEveryThreeSeconds) {
    BootToGameReady();
    const int before = Client().CountCalls(BackendOperation::GetPlayerCombinedInfo);
    // Set after the boot, so that both failures fall on the refresh and not on the launch.
    Client().FailNext(BackendOperation::GetPlayerCombinedInfo, 2, kDown);
    BackendMainMenuManager::Instance()->RequestLocalPlayerDataForReconnect();
    StepSeconds(2.5f);
    EXPECT_EQ(Client().CountCalls(BackendOperation::GetPlayerCombinedInfo), before + 1);
    // Requests go out at about 0, 3 and 6 seconds. At 2.5 seconds only the first has been sent; at
    // 9.5 all three have. A refresh that went on after its success would send a fourth at about 9
    // seconds and break the count.
    StepSeconds(7.0f);
    EXPECT_EQ(Client().CountCalls(BackendOperation::GetPlayerCombinedInfo), before + 3) << "two retries, then success";
    EXPECT_EQ(Logs().CountContaining("Error while requesting local player data for reconnect : backend down"), 2);
    EXPECT_EQ(t_gameReady, 1) << "a refresh is not a launch";
}

WORLD_TEST_F(BootGameReady, ARestartLogsIntoTheSameAccountAndReadsBackWhatWasWritten) {
    BootToGameReady();
    const std::string id = PlayerService::Data::BackendDataManager::LocalPlayerBackendID();
    Cache().FinishTutorial("FreeChest");
    // Both flags are needed: the queue is already empty while the last write is still in flight,
    // and a restart at that moment could lose it.
    ASSERT_TRUE(StepUntil([] { return !Cache().IsPlayerCustomDataQueue() && !Cache().IsPlayerCustomDataUpdating(); }))
        << Logs().Dump();

    RestartWorld();
    BootToGameReady();
    EXPECT_EQ(PlayerService::Data::BackendDataManager::LocalPlayerBackendID(), id);
    EXPECT_EQ(Logs().CountContaining("a new account was created"), 1) << "only the first boot makes one";
    const auto* userData = Cache().PlayerCustomData();
    ASSERT_NE(userData, nullptr);
    // Must be an ASSERT, since at() throws when the key is missing.
    ASSERT_TRUE(userData->contains("T:FreeChest"));
    EXPECT_EQ(userData->at("T:FreeChest").Value, "1");
}

}  // namespace

// The served "is_allmodes_unlocked" lowers every authored mode's unlock level to 1 once the main
// menu applies the remote configuration; without it the authored levels stay.
int32_t HighestUnlockLevel() {
    // Stays 0 when no mode is loaded, so the check for a level above 1 fails on an empty list
    // instead of passing.
    int32_t highest = 0;
    for (const auto& mode : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        highest = std::max(highest, mode->UnlockDetail.LevelLimit);
    }
    return highest;
}

WORLD_TEST_F(BootGameReady, TheAllModesFlagUnlocksTheAuthoredModes) {
    // Written before the boot, so that the configuration fetched during start-up already holds the
    // flag.
    ASSERT_TRUE(engine::DataFiles::Current()->WriteAll("remote_config.json", R"({"is_allmodes_unlocked": true})"));
    BootToMainMenu();
    ASSERT_TRUE(Logs().Contains("all modes unlocked yes")) << Logs().Dump();
    // With an empty list the loop below would check nothing and the test would pass for no reason.
    ASSERT_FALSE(Settings<GameModeSettings>::Instance().AllGameModeDetails().empty());
    for (const auto& mode : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        EXPECT_EQ(mode->UnlockDetail.LevelLimit, 1) << mode->GameModeName;
    }
}

// The counterpart of the test above: it shows that at least one authored level is higher than 1,
// so finding 1 everywhere there is the work of the flag.
WORLD_TEST_F(BootGameReady, WithoutTheAllModesFlagTheAuthoredLevelsStay) {
    BootToMainMenu();
    ASSERT_TRUE(Logs().Contains("all modes unlocked no")) << Logs().Dump();
    EXPECT_GT(HighestUnlockLevel(), 1) << "an authored mode asks for a level above 1";
}
