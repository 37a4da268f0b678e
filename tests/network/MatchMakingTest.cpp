// Quick matchmaking's rules: the room filter, the bot difficulty and map, room names, the reported
// search time, and a search that has no mode to look for.
#include "backend/BackendLocalLayer.h"
#include "boot/MainMenuScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/SettingsInitter.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "network/MatchMakingManager.h"
#include "platform/engine/Time.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The strings are compared whole, so the order of the clauses and the spacing are pinned too. The
// mode goes in as its number (TDM 0, FFA 1, DEFUSE 2), and the ends are the Elo minus and plus the
// window: 1500 with 100 gives 1400 to 1600.
TEST(MatchMakingRules, TheFilterNamesTheModeTheEloWindowAndPublicRoomsOnly) {
    EXPECT_EQ(MatchMakingManager::RoomFilter(GameModeTypes::TDM, 1500, 100), "C0=0 AND C5 BETWEEN 1400 AND 1600 AND C2=0");
    EXPECT_EQ(MatchMakingManager::RoomFilter(GameModeTypes::TDM, 1500, 30), "C0=0 AND C5 BETWEEN 1470 AND 1530 AND C2=0");
    // The lower end is not held at zero: 0 - 200 stays -200.
    EXPECT_EQ(MatchMakingManager::RoomFilter(GameModeTypes::FFA, 0, 200), "C0=1 AND C5 BETWEEN -200 AND 200 AND C2=0");
    // An extreme Elo does not wrap the window.
    EXPECT_EQ(MatchMakingManager::RoomFilter(GameModeTypes::DEFUSE, 2147483647, 200),
              "C0=2 AND C5 BETWEEN 2147483447 AND 2147483847 AND C2=0");
    EXPECT_EQ(MatchMakingManager::EloWindowText(1500, 60), "(1440) xXx (1560)");
}

TEST(MatchMakingRules, TheBotDifficultyFollowsTheKillsPerDeath) {
    struct Case {
        int32_t kills, deaths;
        AIDifficulty expected;
    };
    // The cases sit on both sides of the limits: 1.5 is still Easy and 1.55 is Medium, 2.0 is
    // Medium and 2.5 is Hard. Whole-number division would not do, since 4/2 and 5/2 would both
    // give 2. Zero deaths must not divide: 0/0 is Easy, 3/0 is Hard.
    for (const Case& c : {Case{3, 2, AIDifficulty::Easy}, Case{0, 0, AIDifficulty::Easy}, Case{4, 2, AIDifficulty::Medium},
                          Case{31, 20, AIDifficulty::Medium}, Case{5, 2, AIDifficulty::Hard}, Case{3, 0, AIDifficulty::Hard},
                          Case{-5, -5, AIDifficulty::Easy}}) {
        EXPECT_EQ(MatchMakingManager::DifficultyFor(c.kills, c.deaths), c.expected) << c.kills << "/" << c.deaths;
    }
}

WORLD_TEST(MatchMakingRules, TheBotMapFollowsTheSavedBotMatchCount) {
    auto one = std::make_shared<MapSettings>();
    one->Scene = "Harbor";
    auto two = std::make_shared<MapSettings>();
    two->Scene = "Quarry";
    std::shared_ptr<GameModeBase> mode = GameModeBase::Create(GameModeTypes::AI);
    mode->Maps = {one};
    // A count of 3 lies past the end of this list, so the count cannot serve as a plain index.
    EXPECT_EQ(MatchMakingManager::BotMapFor(*mode, 3), one);  // only one map
    mode->Maps = {one, two};
    EXPECT_EQ(MatchMakingManager::BotMapFor(*mode, 0), one);
    EXPECT_EQ(MatchMakingManager::BotMapFor(*mode, 2), one);
    EXPECT_EQ(MatchMakingManager::BotMapFor(*mode, 3), two);
    // For 7 the test asks only for some map and leaves open which one.
    EXPECT_NE(MatchMakingManager::BotMapFor(*mode, 7), nullptr);
    // No maps gives null, which a caller has to check before using the result.
    mode->Maps.clear();
    EXPECT_EQ(MatchMakingManager::BotMapFor(*mode, 0), nullptr);

    // The names are random, so many are drawn. The number starts at 11111 and stays below 99999,
    // and std::stoi throws if no digits follow the prefix.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = MatchMakingManager::RandomRoomName();
        ASSERT_EQ(name.rfind("Room", 0), 0u);
        const int number = std::stoi(name.substr(4));
        ASSERT_GE(number, 11111);
        ASSERT_LT(number, 99999);
    }
}

class MainMenuWorld : public torvex::test::WorldFixture {
protected:
    // The room client is made current before the services and the scene are created, so that
    // whatever asks for it while they are built finds this one.
    void SetUpWorld() override {
        client = std::make_unique<realtime::InProcessRoomClient>(std::make_shared<realtime::RoomServer>());
        realtime::IRoomClient::SetCurrent(client.get());
        SettingsList::AddSettingsInitter();
        SceneList::AddMenuServices();
        engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
        MainMenuScene::Build();
        StepFrames(1);
    }
    void WorldEnded() override { client.reset(); }

    // The fixture owns the client, while SetCurrent gets only a raw pointer. It therefore has to
    // live until WorldEnded.
    std::unique_ptr<realtime::InProcessRoomClient> client;
};

WORLD_TEST_F(MainMenuWorld, ASearchWithoutAModeOrMapStopsAndTheSecondElapsedReadMeasuresFromMinusOne) {
    MatchMakingManager* manager = MatchMakingManager::Instance();
    GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    modes.SelectedGameMode = nullptr;
    manager->StartMatchMaking();
    EXPECT_FALSE(manager->MatchMakingEnabled());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Matchmaking: no game mode is selected"));
    auto empty = GameModeBase::Create(GameModeTypes::TDM);
    modes.SelectedGameMode = empty;
    manager->StartMatchMaking();
    EXPECT_FALSE(manager->MatchMakingEnabled());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Matchmaking: the selected game mode TDM has no map"));

    // The start mark is still -1 because both searches stopped early, so a clock at 2.5 reads as
    // 3.5. The second read must not differ from the first.
    StepSeconds(2.0f);
    const float now = engine::Time::time();
    EXPECT_FLOAT_EQ(manager->ElapsedTime(), now + 1.0f);  // never started: from -1
    EXPECT_FLOAT_EQ(manager->ElapsedTime(), now + 1.0f);
}

}  // namespace
