// Team deathmatch on one client: who may join which team, what a kill changes, and the match end
// (winner, results, the master's one grant). The client is master of an offline room, so what it
// publishes comes back to it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendGameManager.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/DamageManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "hud/GameEndScoreboard.h"
#include "hud/RoomUI.h"
#include "match/EloSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/GameModeSettings.h"
#include "match/SwitchTeamButton.h"
#include "match/TeamSelectPanel.h"
#include "match/modes/TeamDeathmatchGameMode.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/backend/BackendOperation.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "platform/ui/Button.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/LocalBackendWorld.h"
#include "tests/support/MatchWorld.h"

namespace torvex::test {
namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using Room = Ruvelle::Ruvelle_Library::RoomProperties;
using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;

constexpr PlayerTeam kNone = PlayerTeam::None;
constexpr PlayerTeam kBlue = PlayerTeam::BlueTeam;
constexpr PlayerTeam kRed = PlayerTeam::RedTeam;

// StartMatch is not part of the set-up: each test calls it itself, choosing whether the team panel
// stays, and the scene pointers below are null until then.
class TdmRules : public MatchWorldOf<LocalBackendWorld> {
protected:
    // The base world comes up first. The lobby and Elo settings are then replaced with newly
    // constructed ones, so a lobby flag or an Elo split set by one test is not what the next one
    // starts from.
    void SetUpWorld() override {
        MatchWorldOf<LocalBackendWorld>::SetUpWorld();
        ReplaceSettings(std::make_shared<NetworkLobbySettings>());
        Settings<EloSettings>::Instance() = EloSettings();
    }
    // The current-client slot holds a raw pointer to the object that roomClient owns. It is
    // emptied here, apart from the destruction of the client in WorldEnded.
    void TearDownWorld() override { realtime::IRoomClient::SetCurrent(nullptr); }
    // The base goes first, so the room client still exists while the base class finishes. Only
    // then is it destroyed.
    void WorldEnded() override {
        LocalBackendWorld::WorldEnded();
        roomClient.reset();
    }

    // The local player 1 is master of an offline room with the match scene of team deathmatch;
    // the scene's team panel stays when the test asks for it.
    void StartMatch(bool withPanel = false) {
        // ASSERT_TRUE returns from the enclosing function on failure, which is why StartMatch has
        // to return void and why the login stands before everything that builds on it.
        ASSERT_TRUE(LogInDevice("tdm-device"));
        roomClient = std::make_unique<realtime::InProcessRoomClient>(std::make_shared<realtime::RoomServer>());
        realtime::IRoomClient::SetCurrent(roomClient.get());
        // Offline mode is chosen before connecting, and the room exists before BuildMatch creates
        // the match objects further down.
        roomClient->SetOfflineMode(true);
        roomClient->Connect("test");
        roomClient->CreateRoom("", {}, {});
        InstallRifle(*engine::World::Current(), *engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>());
        std::shared_ptr<GameModeBase> asset = GameModeBase::Create(GameModeTypes::TDM);
        asset->_damageManager = std::make_shared<DamageManager>();
        asset->_gameStartState = GameStates::NewRoom;  // only the test moves the match
        Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::TDM;
        scene = BuildMatch({.Mode = asset});
        // Once shown, the panel joins a team by itself within about half a second. Left in the
        // scene, it could change the local player's team in the middle of a test that sets teams
        // by hand.
        if (!withPanel) RemoveTeamPanel(scene);
        // From here on id 1 means the local player, so AddPlayer(1, ...) makes the local record
        // and other ids stand for remote players.
        scene.Session->SetLocalPlayerID(1);
        scene.Session->SetIsMaster(true);
        stats = scene.Stats;
        controller = scene.Controller;
        bridge = scene.Bridge;
        ui = scene.Screen;
        room = scene.Room;
        board = scene.Results;
        // The tests call the mode that the controller reports as current rather than the asset
        // created above.
        mode = controller->CurrentGameMode();
        mode->InitOnNewPlayerDataUpdated();
        StepFrames(2);
        // Backend calls made by the login and the scene set-up are dropped here, and recording of
        // all calls is then switched on. ScriptsSent therefore counts only what a test itself
        // causes.
        client->ClearCalls();
        client->SetRecordAllCalls(true);
    }

    // Registers a player with backend id "player-<id>" and name "P<id>", then writes team and
    // kills straight onto the record. No kill event is sent, so tests that need team totals set
    // TeamTotalKillScores themselves. Tests that reuse ids remove the old records first.
    PlayerStats* AddPlayer(int32_t id, PlayerTeam team, int16_t kills = 0) {
        auto record = std::make_shared<PlayerBackendData>("player-" + std::to_string(id));
        record->InitializePlayerInfo(record->ID(), "", "", "P" + std::to_string(id), "", 3, 0, 0, 0, 0, 1200, false);
        PlayerStats* player = stats->Add(id, record);
        player->SetPlayerTeamValue(team);
        player->KillCount = kills;
        return player;
    }

    // Counts the recorded cloud script calls with this function name. The operation is compared
    // first because at() throws on a missing key, and other operations need not carry a
    // FunctionName.
    int ScriptsSent(const std::string& name) const {
        int count = 0;
        for (const auto& call : client->Calls()) {
            if (call.Operation == platform::backend::BackendOperation::ExecuteCloudScript &&
                call.Arguments.at("FunctionName") == name)
                ++count;
        }
        return count;
    }

    // Reads a synchronised value back as T. A missing key and a value stored under another type
    // both come back as T{}, that is 0 or false, so T must be exactly the type that was written.
    template <class T>
    T Published(const char* key) const {
        const realtime::Value value = GameNetworkManager::Instance().GetSyncValue(key);
        const T* typed = std::get_if<T>(&value);
        return typed ? *typed : T{};
    }

    std::unique_ptr<realtime::InProcessRoomClient> roomClient;
    MatchSceneObjects scene;
    // Borrowed pointers, copied out of the scene by StartMatch to keep the tests short. The
    // fixture never deletes them.
    PlayerStatManager* stats = nullptr;
    InGameController* controller = nullptr;
    BackendGameManager* bridge = nullptr;
    RoomUI* ui = nullptr;
    RoomController* room = nullptr;
    GameEndScoreboard* board = nullptr;
    GameModeBase* mode = nullptr;
};

// The table covers three things: the smaller team is open, equal sizes are decided by the kill
// lead for a player without a team, and a respawn wait closes teams. While waiting, a new player
// may join neither team and a Blue player may not go to Red, but a Red player may still go to a
// smaller Blue.
WORLD_TEST_F(TdmRules, EachTeamIsOfferedByTheSizesTheLocalTeamTheKillLeadAndTheRespawn) {
    StartMatch();
    const struct Case {
        const char* what;
        // The local player is not counted here but does count for the sizes. "On Blue, Red
        // smaller" has 1 and 1 others, which makes 2 against 1 with the local player, so only Red
        // is open. "On Blue, even teams" has 0 and 1 others, which makes 1 against 1, and neither
        // is open.
        int blue, red;  // other players on each team
        PlayerTeam local;
        int16_t blueKills, redKills;
        bool respawning;
        bool blueOpen, redOpen;
    } cases[] = {
        {"a new player, empty even teams", 0, 0, kNone, 0, 0, false, true, true},
        {"a new player, Blue larger", 1, 0, kNone, 0, 0, false, false, true},
        {"a new player, Red larger", 0, 1, kNone, 0, 0, false, true, false},
        {"a new player, even teams, Blue leads", 1, 1, kNone, 3, 1, false, false, true},
        {"a new player, even teams, Red leads", 1, 1, kNone, 1, 3, false, true, false},
        {"a new player respawning, even teams", 1, 1, kNone, 0, 0, true, false, false},
        {"on Red, Blue smaller, respawning", 1, 1, kRed, 0, 0, true, true, false},
        {"on Blue, Red smaller, respawning", 1, 1, kBlue, 0, 0, true, false, false},
        {"on Blue, Red smaller", 1, 1, kBlue, 0, 0, false, false, true},
        {"on Blue, even teams", 0, 1, kBlue, 0, 0, false, false, false},
        {"on Red, even teams", 1, 0, kRed, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ids start again at 1 in each case, so the records of the previous case have to go first.
        for (PlayerStats* record : stats->PlayerStatList()) stats->Remove(record->PlayerId());
        AddPlayer(1, c.local);
        int32_t id = 2;
        for (int i = 0; i < c.blue; ++i) AddPlayer(id++, kBlue);
        for (int i = 0; i < c.red; ++i) AddPlayer(id++, kRed);
        // The totals are keyed by the team's number, 1 for Blue and 2 for Red. They are written
        // after the players are added, so the case's values are the ones in force.
        stats->TeamTotalKillScores = {{1, c.blueKills}, {2, c.redKills}};
        // A positive value means the local player is waiting to respawn, and -1 means no wait is
        // running.
        room->currentRespawnTime = c.respawning ? 3 : -1;
        // The "Counter" query answers for Blue and the "Terrorist" query for Red.
        EXPECT_EQ(mode->IsCounterTeamSelectable(), c.blueOpen);
        EXPECT_EQ(mode->IsTerroristTeamSelectable(), c.redOpen);
    }
}

// The killer is player 2, a remote teammate of the local player, so the test also shows that the
// master counts and publishes kills it did not make itself.
WORLD_TEST_F(TdmRules, AKillResetsTheVictimsWeaponsScoresForTheKillersTeamAndIsPublished) {
    StartMatch();
    AddPlayer(1, kBlue);
    AddPlayer(2, kBlue);
    PlayerStats* victim = AddPlayer(3, kRed);
    auto owner = std::make_shared<OwnerProfile>("P3", "player-3", 3);
    // The victim gets a weapon so that the reset has something to remove. The assertion after it
    // makes sure an empty inventory later on is the result of the kill.
    victim->Inventory().AddItemToCarriedWeapons(PlayerService::Data::PlayerWeaponData::Create(1, 7, 3, 1, 0, owner));
    ASSERT_FALSE(victim->Inventory().CarriedWeapons.empty());

    // Two kills tell counting from merely setting: each score must read 1 and then 2. The weapon
    // check has its weight in the first pass, as the inventory is already empty in the second.
    for (int kill = 1; kill <= 2; ++kill) {
        // The arguments begin with the killer and his team, followed by the victim and his team.
        EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(2, kBlue, 3, kRed, 0, 0, 2)));
        StepFrames(1);
        EXPECT_TRUE(victim->Inventory().CarriedWeapons.empty()) << "the victim starts again with the defaults";
        EXPECT_EQ(stats->GetTeamTotalKillScore(kBlue), kill);
        EXPECT_EQ(stats->GetTeamRoundScore(kBlue), kill) << "the round score counts kills too";
        // Read as int16_t because Published would give 0 for a score stored under any other type.
        EXPECT_EQ(Published<int16_t>(Room::BlueTeamKillScore), kill);
        EXPECT_EQ(Published<int16_t>(Room::BlueTeamScore), kill);
        EXPECT_EQ(ui->RoundScores(), std::make_pair(kill, 0)) << "the registry counted the kill before the mode shows it";
    }
    // Published also gives 0 for a key that was never written, which is the state expected of
    // Red's score here.
    EXPECT_EQ(Published<int16_t>(Room::RedTeamKillScore), 0) << "nothing is written for the other team";
    // A kill outside the two teams publishes nothing.
    EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(4, kNone, 3, kRed, 0, 0, 2)));
    EXPECT_EQ(Published<int16_t>(Room::BlueTeamKillScore), 2);
}

// One match runs through four ends. The winner, the results and the scoreboard are checked after
// each, while the reward calls are counted once after the last.
WORLD_TEST_F(TdmRules, TheMatchEndNamesTheWinnerByKillsAndTheMasterGrantsOnce) {
    StartMatch();
    const struct Case {
        const char* what;
        PlayerTeam local;
        int16_t blueKills, redKills;
        // The winner is 1 for Blue, 2 for Red and 3 for a draw. No team has the number 3, so in a
        // draw every player's result is Lost.
        int32_t winner;
        // The scores as the scoreboard shows them, seen from the local player. Without a team,
        // "own" is the total of a team with no entry, which is 0, and "other" is Blue's 2, not the
        // 6 of the winning Red.
        int32_t own, other;
        bool won;
    } cases[] = {
        {"Blue wins, local on Blue", kBlue, 5, 3, 1, 5, 3, true},
        {"Blue wins, local on Red", kRed, 5, 3, 1, 3, 5, false},
        {"a draw", kBlue, 4, 4, 3, 4, 4, false},
        {"no team: none's total against Blue's", kNone, 2, 6, 2, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (PlayerStats* record : stats->PlayerStatList()) stats->Remove(record->PlayerId());
        // These personal kills deliberately disagree with the team totals, which alone decide the
        // winner. In the last case Blue's record has 3 kills against Red's 1, yet Red wins by 6 to
        // 2.
        AddPlayer(1, c.local, 2);
        AddPlayer(2, kBlue, 3);
        AddPlayer(3, kRed, 1);
        stats->TeamTotalKillScores = {{1, c.blueKills}, {2, c.redKills}};
        EXPECT_EQ(stats->GetWinnerTeamByKillCount(), c.winner);
        const MatchResult expected = c.won ? MatchResult::Won : MatchResult::Lost;
        EXPECT_EQ(mode->GetLocalMatchResult(), expected);
        // Collected by player id, so the order of the results does not matter and comparing whole
        // maps also catches a missing or an extra player.
        std::map<int32_t, MatchResult> all;
        for (const auto& [record, result] : mode->GetAllMatchResults()) all[record->PlayerId()] = result;
        // Works out the expected result from the winner's number alone. With winner 1, Blue gets
        // Won and Red gets Lost; with winner 3 nobody matches.
        const auto resultOf = [&](PlayerTeam team) {
            return static_cast<int32_t>(team) == c.winner ? MatchResult::Won : MatchResult::Lost;
        };
        EXPECT_EQ(all, (std::map<int32_t, MatchResult>{{1, resultOf(c.local)}, {2, resultOf(kBlue)}, {3, resultOf(kRed)}}));
        // Called again in every case on the same room. The scoreboard is shown each time, but the
        // grant mark left by the first call keeps the later ones from sending rewards.
        mode->GameEnd();
        ASSERT_TRUE(board->LastShown().has_value());
        EXPECT_EQ(board->LastShown()->OwnScore, c.own);
        EXPECT_EQ(board->LastShown()->OtherScore, c.other);
        EXPECT_EQ(board->LastShown()->IsPlayerWon, c.won);
    }
    // Four match ends with three records each would give 12 calls per script if each end granted.
    // The 3 expected below is one call per player, from the first end only.
    StepFrames(2);
    // The first match end granted every player's rewards and statistics and marked the room.
    EXPECT_EQ(ScriptsSent("RequestUpdateMatchRewardExperience"), 3);
    EXPECT_EQ(ScriptsSent("RequestUpdatePlayerStatistics"), 3);
    EXPECT_TRUE(Published<bool>(Keys::GameEndRewardsGranted));
    StepFrames(30);  // the answers come in before the world ends
}

// The mark lives in the room's synchronised values, so a client that is master can find the grant
// already made by somebody else. It then skips the rewards and the statistics together.
WORLD_TEST_F(TdmRules, AMasterFindingTheGrantMarkedSendsNothing) {
    StartMatch();
    AddPlayer(1, kBlue, 1);
    AddPlayer(2, kRed, 0);
    GameNetworkManager& network = GameNetworkManager::Instance();
    // The mark is put in between ClearSync and StartSync, and it has to be in place before GameEnd
    // looks for it.
    network.ClearSync();
    network.SetSyncValue(Keys::GameEndRewardsGranted, true);
    network.StartSync();
    mode->GameEnd();
    StepFrames(2);
    // A count of 0 carries weight because StartMatch turned on the recording of all calls.
    EXPECT_EQ(ScriptsSent("RequestUpdateMatchRewardExperience"), 0);
    EXPECT_EQ(ScriptsSent("RequestUpdatePlayerStatistics"), 0);
    EXPECT_TRUE(board->LastShown().has_value()) << "the results are shown all the same";
}

}  // namespace
}  // namespace torvex::test

namespace torvex::test {
namespace {

// The match screen's team panel and pause-menu switch button on the same one-client match.
class TdmTeamChoice : public TdmRules {
protected:
    // Starts the match with the panel kept and gathers its four parts in a fixed order: the CT
    // button at 0, the T button at 1, then the two disabled images. The tests index into this
    // list.
    void StartWithPanel() {
        StartMatch(true);
        panel = scene.TeamPanel;
        parts = {panel->_button_CT.Get()->GetGameObject(), panel->_button_T.Get()->GetGameObject(),
                 panel->_disabledImage_CT.Get(), panel->_disabledImage_T.Get()};
        StepFrames(1);
    }
    // Changes only the selected type in the settings. The mode object of the running match stays
    // team deathmatch, so a test can show the panel or the button under another type without
    // building a new match.
    static void SelectType(GameModeTypes type) { Settings<GameModeSettings>::Instance()._selectedGameMode = type; }
    // A new local record without a team (and the others given), then the panel is shown.
    void ShowPanel(GameModeTypes type, bool lobby, std::vector<PlayerTeam> others = {}) {
        for (PlayerStats* record : stats->PlayerStatList()) stats->Remove(record->PlayerId());
        AddPlayer(1, kNone);
        int32_t id = 2;
        for (PlayerTeam team : others) AddPlayer(id++, team);
        SelectType(type);
        Settings<NetworkLobbySettings>::Instance().IsLobbyPlayer = lobby;
        // Hidden first, with a frame in between, so that showing the panel is a fresh activation
        // even if it was already open.
        ui->ChangeTeamSelectionPanelActivation(false);
        StepFrames(1);
        ui->ChangeTeamSelectionPanelActivation(true);
    }
    // Dereferences the record of player 1, so that record has to be in the registry when this is
    // called.
    PlayerTeam LocalTeam() { return stats->TryFind(1)->PlayerTeamValue(); }

    TeamSelectPanel* panel = nullptr;
    std::vector<engine::GameObject*> parts;
};

// The order of decision shows in the table: free-for-all gives Blue, a lobby player follows the
// Elo split, and otherwise the team rules choose, with Blue tried first and Red as the fallback.
WORLD_TEST_F(TdmTeamChoice, ThePanelJoinsByModeLobbySplitOrRulesAMomentAfterItIsShown) {
    StartWithPanel();
    const struct Case {
        const char* what;
        GameModeTypes type;
        bool lobby;
        // Without a value the list stays empty, as for a lobby player who is not in the split; he
        // goes to Red. A split overrides the sizes: in "split to Blue" one other player is already
        // on Blue, so the rules alone would have offered Red.
        std::optional<PlayerTeam> split;  // the local player's team in the Elo split
        std::vector<PlayerTeam> others;
        bool respawning;
        PlayerTeam joined;
    } cases[] = {
        {"free-for-all: Blue", GameModeTypes::FFA, false, std::nullopt, {kRed}, false, kBlue},
        {"a lobby player split to Blue", GameModeTypes::TDM, true, kBlue, {kBlue}, false, kBlue},
        {"a lobby player split to Red", GameModeTypes::TDM, true, kRed, {}, false, kRed},
        {"a lobby player outside the split", GameModeTypes::TDM, true, std::nullopt, {}, false, kRed},
        {"Blue allowed", GameModeTypes::TDM, false, std::nullopt, {kRed}, false, kBlue},
        {"only Red allowed", GameModeTypes::TDM, false, std::nullopt, {kBlue}, false, kRed},
        {"neither allowed", GameModeTypes::TDM, false, std::nullopt, {kBlue, kRed}, true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the split of the previous case. Otherwise "outside the split" would still find
        // the entry for Red made just before it.
        Settings<EloSettings>::Instance().TeamByEloHelperList.clear();
        if (c.split) {
            // The entry is matched to the local player by id 1, and its target team is filled in
            // afterwards.
            Settings<EloSettings>::Instance().TeamByEloHelperList.emplace_back(1, 1200);
            Settings<EloSettings>::Instance().TeamByEloHelperList.back().TargetTeam = *c.split;
        }
        // Set before the panel is shown, since the rules that choose the team read it. Only the
        // last case waits for a respawn: with 1 against 1 others, that closes both teams.
        room->currentRespawnTime = c.respawning ? 2 : -1;
        ShowPanel(c.type, c.lobby, c.others);
        // These two checks bracket the join delay: it is longer than two frames and over after a
        // further half second.
        StepFrames(2);
        EXPECT_EQ(LocalTeam(), kNone) << "not at once";
        StepSeconds(0.5f);
        EXPECT_EQ(LocalTeam(), c.joined);
        EXPECT_FALSE(ui->TeamSelectionPanelShown()) << "the join closes the panel";
        EXPECT_EQ(parts[0]->ActiveSelf(), c.type != GameModeTypes::FFA) << "free-for-all hides the buttons";
        // Free-for-all leaves parts of the panel hidden. They are switched on again so the next
        // case sees its own result and not a leftover.
        for (engine::GameObject* part : parts) part->SetActive(true);
    }
    // The tutorial joins by itself: the panel hides and presses nothing.
    room->currentRespawnTime = -1;
    ShowPanel(GameModeTypes::TUTORIAL, false);
    StepSeconds(0.5f);
    // Half a second was enough for a join in each case above, so a player still without a team
    // means that no button was pressed. The parts were all switched on at the end of the loop, so
    // the hidden button is the tutorial's doing.
    EXPECT_EQ(LocalTeam(), kNone);
    EXPECT_FALSE(parts[1]->ActiveSelf());
}

WORLD_TEST_F(TdmTeamChoice, TheSwitchButtonWaitsOutItsCoolDownAndSwitchesToTheOtherSide) {
    // Started without the panel, whose automatic join could otherwise change the local team while
    // the long cool-down runs.
    StartMatch();
    AddPlayer(1, kBlue);
    AddPlayer(2, kRed);
    engine::GameObject* menu = engine::GameObject::Create("PauseMenu");
    // The menu stays inactive while the component is added and its fields are filled in, so the
    // component first becomes active in open(), with its button and notice already set.
    menu->SetActive(false);
    auto* switcher = menu->AddComponent<SwitchTeamButton>();
    engine::GameObject* button = engine::GameObject::Create("SwitchButton");
    engine::GameObject* notice = engine::GameObject::Create("AutoBalance");
    notice->SetActive(false);
    switcher->_switchButton = button->AddComponent<ui::Button>();
    switcher->_autoTeamBalance = notice;
    // The button decides on its visibility when the menu becomes active. The type is therefore set
    // first, and the menu is switched off and on to force a new decision.
    const auto open = [&](GameModeTypes type) {
        SelectType(type);
        menu->SetActive(false);
        menu->SetActive(true);
    };

    open(GameModeTypes::TDM);
    EXPECT_FALSE(button->ActiveSelf()) << "the first 30 s after start count as a cool-down";
    open(GameModeTypes::DEFUSE);
    EXPECT_FALSE(notice->ActiveSelf()) << "no notice during the cool-down";
    // Steps just past the 30 second cool-down, so what is hidden from here on is hidden because of
    // the mode.
    StepSeconds(30.5f);
    open(GameModeTypes::FFA);
    EXPECT_FALSE(button->ActiveSelf());
    open(GameModeTypes::DEFUSE);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(notice->ActiveSelf()) << "the bomb mode balances by itself";
    notice->SetActive(false);
    open(GameModeTypes::TDM);
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_TRUE(switcher->Registered());

    // Team numbers before and after a switch: 1 and 2 change places, and 0, no team, goes to 1.
    const struct {
        int32_t from, to;
    } switches[] = {{1, 2}, {2, 1}, {0, 1}};
    for (const auto& s : switches) {
        room->ourTeam = s.from;
        // The starting side is taken from ourTeam and not from the player's record. In the last
        // pass the record already says 1 while ourTeam is 0, and the result is 1; going by the
        // record would have given 2. The calls follow each other without a pause, so the cool-down
        // governs the button's visibility and not Switch itself.
        switcher->Switch();
        EXPECT_EQ(room->ourTeam, s.to) << s.from;
        EXPECT_EQ(static_cast<int32_t>(LocalTeam()), s.to) << s.from;
    }
    open(GameModeTypes::TDM);
    EXPECT_FALSE(button->ActiveSelf()) << "hidden again right after a switch";
    menu->SetActive(false);
    EXPECT_FALSE(switcher->Registered());
}

}  // namespace
}  // namespace torvex::test
