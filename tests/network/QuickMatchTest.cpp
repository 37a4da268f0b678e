// Quick matchmaking between client worlds that share one room server: players at Elo 1500 search
// with a widening window, the first creates its own room once its ping deadline has passed and the
// second joins it at random; a lone lobby sends its player searching again with the last-try width.
#include "backend/BackendLocalLayer.h"
#include "backend/RealtimeHelper.h"
#include "boot/MainMenuScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/SettingsInitter.h"
#include "match/GameModeSettings.h"
#include "network/MatchMakingManager.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkLobbySettingsForJson.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using torvex::test::MultiClientFixture;

// Must match the start of the logged line word for word, as Filters finds searches by it and keeps
// what follows.
constexpr const char* kLooking = "Matchmaking: looking for a room where ";

// Start has to run first, since it creates the worlds. Search returns the instance of the current
// world, so it is used inside Run, while Room, Filters and Now take a client number.
class QuickMatch : public testing::Test {
protected:
    // Every ping waits `wait` seconds before creating a room of its own.
    void Start(int clients, float wait) {
        run = std::make_unique<MultiClientFixture>(clients);
        run->RunAll([&](int, engine::World& world) {
            SceneList::RegisterScenes(world);
            if (!SettingsInitter::TryInstance()) SettingsList::AddSettingsInitter();
            nlohmann::json lobby = world.GetAssets().ReadJson("settings/NetworkLobbySettings.json").at("Data");
            // One bracket with equal minimum and maximum replaces the configured ones, which makes
            // the waiting time exact instead of a value from a range.
            lobby["pingBrackets"] = nlohmann::json::array({{{"pingLimit", 1000}, {"minTime", wait}, {"maxTime", wait}}});
            Settings<NetworkLobbySettings>::Instance().Data = *NetworkLobbySettingsForJson::FromTitleData(lobby.dump());
            SceneList::AddMenuServices();
            MainMenuScene::Build();
            // The player's saved profile, already published: Elo 1500.
            auto* layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
            layer->SetElo(1500);
            PlayerService::Realtime::RealtimeHelper::IsDirty() = false;
            Settings<GameModeSettings>::Instance().ChangeSelectedGameMode(GameModeTypes::TDM);
        });
        run->StepFrames(1);
    }
    MatchMakingManager& Search() { return *MatchMakingManager::Instance(); }
    realtime::InProcessRoomClient& Room(int client) { return run->Rooms().Client(client); }
    // The filters the client searched with, in order.
    std::vector<std::string> Filters(int client) {
        // Searches are read back from the client's log, so a filter logged twice appears twice.
        std::vector<std::string> out;
        for (const auto& entry : run->Logs(client).Entries()) {
            const size_t at = entry.message.find(kLooking);
            if (at != std::string::npos) out.push_back(entry.message.substr(at + std::string(kLooking).size()));
        }
        return out;
    }
    float Now(int client) {
        float t = 0.0f;
        run->Run(client, [&](engine::World&) { t = engine::Time::time(); });
        return t;
    }

    std::unique_ptr<MultiClientFixture> run;
};

TEST_F(QuickMatch, TheFirstCreatesItsRoomAfterItsDeadlineAndTheSecondJoinsItAtRandom) {
    Start(2, 3.0f);
    float started = 0.0f;
    float deadline = 0.0f;
    run->Run(0, [&](engine::World&) {
        started = engine::Time::time();
        Search().StartMatchMaking();
    });
    ASSERT_TRUE(run->StepUntil([&] { return !Filters(0).empty(); }, 120));
    // Elo 1500 with the starting range of 30 gives 1470 to 1530.
    EXPECT_EQ(Filters(0).front(), "C0=0 AND C5 BETWEEN 1470 AND 1530 AND C2=0");
    run->Run(0, [&](engine::World&) {
        deadline = Search().TargetTimeToCreateRoom();
        EXPECT_FLOAT_EQ(Search().SelectedWaitTime(), 3.0f);
        // The deadline counts from the call to StartMatchMaking, not from the first search, which
        // comes some frames later.
        EXPECT_FLOAT_EQ(deadline - started, 3.0f);
        EXPECT_EQ(Search().SelectedEloRange(), 30);
    });
    // The window widens by 30 every 1.25 s while nothing is found.
    run->StepFrames(76);
    // At 60 frames a second, 76 frames are about 1.27 s, just past one step of 1.25 s: 30 + 30 =
    // 60. With the next 75 the total is about 2.52 s, past the second step, hence 90.
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Search().SelectedEloRange(), 60); });
    run->StepFrames(75);
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Search().SelectedEloRange(), 90); });
    // Only the two Elo limits may move while the window widens; the conditions on C0 and C2 stay
    // the same.
    for (const std::string& filter : Filters(0)) {
        EXPECT_TRUE(std::regex_match(filter, std::regex("C0=0 AND C5 BETWEEN 1[0-9]{3} AND 1[0-9]{3} AND C2=0"))) << filter;
    }

    ASSERT_TRUE(run->StepUntil([&] { return Room(0).InRoom(); }, 60 * 5));
    EXPECT_GE(Now(0), deadline) << "no room of its own before the deadline";
    std::string name;
    run->Run(0, [&](engine::World&) {
        name = Room(0).RoomName();
        EXPECT_TRUE(Room(0).IsMaster());
    });
    // Must hold before the number is read, because the next line cuts off the four letters of ROOM
    // and converts the rest. The end of the number range is exclusive.
    ASSERT_TRUE(std::regex_match(name, std::regex("ROOM[0-9]{5}"))) << name;
    const int number = std::stoi(name.substr(4));
    EXPECT_GE(number, MatchMakingManager::kRoomNumberMin);
    EXPECT_LT(number, MatchMakingManager::kRoomNumberEnd);

    run->Run(1, [&](engine::World&) { Search().StartMatchMaking(); });
    // The limit of 600 frames, 10 s, is longer than this client's own 3 s wait, so being in a room
    // does not yet prove that it joined. The room name and the missing master role do.
    ASSERT_TRUE(run->StepUntil([&] { return Room(1).InRoom(); }, 600));
    run->Run(1, [&](engine::World&) {
        EXPECT_EQ(Room(1).RoomName(), name) << "joined, not created";
        EXPECT_FALSE(Room(1).IsMaster());
        EXPECT_EQ(Filters(1).front(), "C0=0 AND C5 BETWEEN 1470 AND 1530 AND C2=0");
        // The start time is read once; a second read measures from -1.
        const float now = engine::Time::time();
        // The first read is thrown away, as it uses up the start time. The second gives now -
        // (-1), so at 8 s it returns 9.
        Search().ElapsedTime();
        EXPECT_FLOAT_EQ(Search().ElapsedTime(), now + 1.0f);
    });
}

TEST_F(QuickMatch, ALoneLobbySearchesAgainAQuarterSecondLaterWithTheLastTryWidth) {
    Start(1, 2.0f);
    run->Run(0, [&](engine::World&) { Search().StartMatchMaking(); });
    ASSERT_TRUE(run->StepUntil([&] { return Room(0).InRoom(); }, 60 * 5));
    EXPECT_EQ(Filters(0).front(), "C0=0 AND C5 BETWEEN 1470 AND 1530 AND C2=0");
    // The count is taken while the client sits in its room, so the entry at this index is the
    // first search after it leaves.
    const size_t before = Filters(0).size();
    ASSERT_TRUE(run->StepUntil([&] { return !Room(0).InRoom(); }, 60 * 10)) << "the lone player leaves";
    const float left = Now(0);
    run->Run(0, [&](engine::World&) {
        EXPECT_EQ(Settings<NetworkLobbySettings>::Instance().CurrentEmptyLobbyTriedTime, 1);
        EXPECT_TRUE(Search().MatchMakingEnabled());
    });
    run->StepFrames(14);  // just short of a quarter second
    // 14 frames are about 0.23 s, so the pause of 0.25 s is not over and no new search may have
    // been logged.
    EXPECT_EQ(Filters(0).size(), before);
    ASSERT_TRUE(run->StepUntil([&] { return Filters(0).size() > before; }, 60));
    EXPECT_GE(Now(0) - left, 0.25f);
    // The last-try range is 200, giving 1500 - 200 = 1300 and 1500 + 200 = 1700.
    EXPECT_EQ(Filters(0).at(before), "C0=0 AND C5 BETWEEN 1300 AND 1700 AND C2=0");
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Search().SelectedEloRange(), 200); });
    run->StepFrames(76);
    // The window grows by its starting width, so one step of 1.25 s takes it from 200 to 400, as
    // it went from 30 to 60 in a first search.
    run->Run(0, [&](engine::World&) { EXPECT_EQ(Search().SelectedEloRange(), 400); });
}

// A wait of zero puts the deadline at the start itself, so the client goes straight to creating a
// room, here within 30 frames or half a second.
TEST_F(QuickMatch, WithoutAWaitThePlayerCreatesItsRoomAtOnce) {
    Start(1, 0.0f);
    run->Run(0, [&](engine::World&) { Search().StartMatchMaking(); });
    ASSERT_TRUE(run->StepUntil([&] { return Room(0).InRoom(); }, 30));
    EXPECT_TRUE(Filters(0).empty()) << "no search first";
    run->Run(0, [&](engine::World&) { EXPECT_TRUE(Room(0).IsMaster()); });
}

}  // namespace
