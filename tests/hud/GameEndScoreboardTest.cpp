// The end-of-match results screen with three clients on Harbor: the team and free-for-all
// variants, the draw rule, a tap on a row and the hand-over to the reward panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "backend/PlayerProfileSettings.h"
#include "backend/ProfileData.h"
#include "hud/GameEndScoreboardItem.h"
#include "menu/RewardPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {
namespace {

using Rows = std::vector<engine::Ref<GameEndScoreboardItem>>;

// Client index c plays as player id c + 1, so this is also the highest player id.
constexpr int kClients = 3;

// Victory, defeat and draw as shown on the screen, then on the reward panel: "VD-|VD-".
std::string Banners(const GameEndScoreboard& b) {
    // Reads each object's own active flag, not that of its parents, so the reward panel's banners
    // can be checked while that panel is still closed.
    const auto mark = [](const engine::Ref<engine::GameObject>& o, char c) { return o->ActiveSelf() ? c : '-'; };
    return {mark(b._victoryParent, 'V'),           mark(b._defeatParent, 'D'),           mark(b._drawParent, 'X'),  '|',
            mark(b._rewardPanelVictoryParent, 'V'), mark(b._rewardPanelDefeatParent, 'D'), mark(b._rewardPanelDrawParent, 'X')};
}

// Each row as "name kills/deaths" (and the rank text in free-for-all); "" for an empty row.
std::vector<std::string> Lines(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string line = row->_playerNameText->GetText();
        if (!line.empty()) line += " " + row->_playerKillText->GetText() + "/" + row->_playerDeathText->GetText();
        // Not each row has a rank text, so it is tested before use. The rank is added even when
        // the name is empty, so a row gives "" only if its rank was cleared too.
        if (row->_ffaCountText && !row->_ffaCountText->GetText().empty()) line = row->_ffaCountText->GetText() + " " + line;
        out.push_back(line);
    }
    return out;
}

// The rows' names without the empty ones.
std::vector<std::string> Names(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        if (!row->_playerNameText->GetText().empty()) out.push_back(row->_playerNameText->GetText());
    }
    return out;
}

// Runs in each client's world, because each client has its own settings.
void EloDebugOff(TdmRoom& room) {
    room.match.Clients().RunAll([](int, engine::World&) {
        JsonHelper::FromJson(nlohmann::json{{"_debugMode", false}}, Settings<EloSettings>::Instance());
    });
}

TEST(GameEndScoreboardScreen, ATeamMatchEndShowsBothTeamsAndContinueHandsOverToTheRewardPanel) {
    // A short round, so that the match reaches its end within the frames allowed below.
    TdmRoom room(kClients, {.roundDuration = 5.0f});
    room.OpenInTurn();
    EloDebugOff(room);
    // A shot only counts once all three players are alive on all three clients.
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 900));
    // Player 1 kills a player of the other team.
    const PlayerTeam blue = room.TeamOf(0, 1);
    // Two teams hold three players, so player 2 or player 3 may be on player 1's side. If 2 is on
    // it, 3 is taken, and the ASSERT stops the test if that one is a team mate as well.
    int32_t victim = 2;
    if (room.TeamOf(0, 2) == blue) victim = 3;
    ASSERT_NE(room.TeamOf(0, victim), blue);
    room.Shoot(1, victim);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 20));
    room.match.StepFrames(10);

    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        room.match.Run(c, [&](engine::World&) {
            GameEndScoreboard& board = room.Board(c);
            ASSERT_TRUE(board.IsShown());
            EXPECT_TRUE(board._basicPanel->ActiveSelf());
            EXPECT_FALSE(board._ffaPanel->ActiveSelf());
            // Each client sees the board from its own side: its team is on the friend side
            // whichever colour that is.
            const PlayerTeam own = PlayerStatManager::Instance()->TryFind(c + 1)->PlayerTeamValue();
            std::vector<std::string> friends, enemies;
            // Names are collected in id order, which puts player 1, the only one with a kill, at
            // the top of his team.
            for (int32_t p = 1; p <= kClients; ++p) {
                (PlayerStatManager::Instance()->TryFind(p)->PlayerTeamValue() == own ? friends : enemies)
                    .push_back("Player" + std::to_string(p));
            }
            // The killer ranks first in his team.
            EXPECT_EQ(Names(board.FriendRows()), friends);
            EXPECT_EQ(Names(board.EnemyRows()), enemies);
            // The number of rows is fixed at five; those without a player stay empty, and Names
            // leaves them out.
            EXPECT_EQ(board.FriendRows().size(), 5u);
            // The single kill went to player 1's team, so it wins 1 to 0. The losing client sees
            // the same scores swapped.
            const bool won = own == blue;
            EXPECT_EQ(board._playerTeamScoreText->GetText(), won ? "1" : "0");
            EXPECT_EQ(board._enemyTeamScoreText->GetText(), won ? "0" : "1");
            EXPECT_EQ(Banners(board), won ? "V--|V--" : "-D-|-D-");
            const Rows& mine = board.FriendRows();
            for (const auto& row : mine) {
                if (row->_playerNameText->GetText() == "Player" + std::to_string(c + 1))
                    EXPECT_EQ(row->_image->Color(), row->_localColor);
                else
                    EXPECT_EQ(row->_image->Color(), row->_remoteColor);
            }

            // A second call changes nothing.
            board.ShowGameEndScoreboard(9, 9, !won);
            EXPECT_EQ(board._playerTeamScoreText->GetText(), won ? "1" : "0");
            EXPECT_EQ(Banners(board), won ? "V--|V--" : "-D-|-D-");

            // The local player cache the loading scene leaves, which the reward panel reads.
            engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
            auto* reward = board.GetGameObject()->GetComponent<RewardPanel>();
            ASSERT_NE(reward, nullptr);
            EXPECT_FALSE(reward->IsShown());
            auto* next = ui::FindWidget<ui::Button>(board._gameEndScoreboardParent.Get(), "ContinueButton");
            ASSERT_NE(next, nullptr);
            next->Click();
            EXPECT_FALSE(board.IsShown());
            EXPECT_TRUE(reward->IsShown());
            EXPECT_FALSE(reward->_totalSoftCurrencyReward->GetText().empty()) << "the panel was filled";
        });
    }
}

TEST(GameEndScoreboardScreen, EqualScoresShowTheDrawAndAPlayerWithoutATeamSeesEmptyRows) {
    // Without the team panel nobody picks a team, so the board can't tell friends from enemies.
    TdmRoom room(kClients, {.teamPanel = false});
    room.OpenInTurn();
    room.match.StepFrames(30);
    room.match.Run(0, [&](engine::World&) {
        GameEndScoreboard& board = room.Board(0);
        // Equal scores decide alone: the caller says victory and the board still shows the draw.
        board.ShowGameEndScoreboard(10, 10, true);
        EXPECT_TRUE(board.IsShown());
        EXPECT_EQ(Banners(board), "--X|--X") << "the draw whatever the caller says";
        EXPECT_EQ(board._playerTeamScoreText->GetText(), "10");
        EXPECT_EQ(board._enemyTeamScoreText->GetText(), "10");
        EXPECT_EQ(Names(board.FriendRows()), std::vector<std::string>{});
        EXPECT_EQ(Names(board.EnemyRows()), std::vector<std::string>{});
        // Scores and result would both differ now, but the team board keeps what its first call
        // showed.
        board.ShowGameEndScoreboard(3, 1, true);
        EXPECT_EQ(Banners(board), "--X|--X");
        EXPECT_EQ(board._playerTeamScoreText->GetText(), "10");
    });
    // Another client's board, which hasn't been shown yet and so accepts a call. With unequal
    // scores the caller's flag decides: victory at 3 to 4.
    room.match.Run(1, [&](engine::World&) {
        GameEndScoreboard& board = room.Board(1);
        board.ShowGameEndScoreboard(3, 4, true);
        EXPECT_EQ(Banners(board), "V--|V--");
    });
}

TEST(GameEndScoreboardScreen, FreeForAllRanksEveryPlayerRebuildsOnASecondCallAndATapOpensTheProfile) {
    TdmRoom room(kClients, {.mode = GameModeTypes::FFA});
    room.OpenInTurn();
    EloDebugOff(room);
    room.match.StepFrames(30);
    // Client index 2 is player 3, whose profile is made into a bot's further down.
    const std::string bot = room.match.PlayerId(2);
    room.match.Run(0, [&](engine::World&) {
        GameEndScoreboard& board = room.Board(0);
        EXPECT_EQ(board.FFARows().size(), 10u);
        board.ShowGameEndScoreboardFFA(false);
        EXPECT_TRUE(board._ffaPanel->ActiveSelf());
        EXPECT_FALSE(board._basicPanel->ActiveSelf());
        EXPECT_FALSE(board._playerTeamScoreText->GetGameObject()->ActiveSelf());
        EXPECT_EQ(Banners(board), "-D-|-D-");
        const std::vector<std::string> first = Lines(board.FFARows());
        // All three are level at 0/0 and come out in id order. The fourth of the ten rows is the
        // first empty one.
        EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 4),
                  (std::vector<std::string>{"# 1 Player1 0/0", "# 2 Player2 0/0", "# 3 Player3 0/0", ""}));
        EXPECT_EQ(board.FFARows()[0]->_image->Color(), board.FFARows()[0]->_localColor);

        // Four kills lift player 3 from last to first. Players 1 and 2 are level on kills, so
        // player 2's one death puts him below player 1.
        PlayerStatManager::Instance()->TryFind(3)->KillCount = 4;
        PlayerStatManager::Instance()->TryFind(2)->DeathCount = 1;
        // Unlike the team board, the free-for-all one is built again on a second call, and its
        // banner changes from defeat to victory.
        board.ShowGameEndScoreboardFFA(true);
        EXPECT_EQ(Banners(board), "V--|V--");
        const std::vector<std::string> second = Lines(board.FFARows());
        EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 4),
                  (std::vector<std::string>{"# 1 Player3 4/0", "# 2 Player1 0/0", "# 3 Player2 0/1", ""}));

        // Taps: an empty row does nothing; a bot's row opens a made-up profile; another's a real one.
        PlayerProfileSettings& profile = Settings<PlayerProfileSettings>::Instance();
        const auto tap = [&](size_t row) { board.FFARows()[row]->GetGameObject()->GetComponent<ui::Button>()->Click(); };
        // Forgets the last profile, so an id present afterwards can only come from the tap.
        profile.RemoveLastId();
        tap(3);
        EXPECT_FALSE(profile.BackendId().has_value());
        // Made-up profile data is attached to player 3 before his row is tapped; that is what
        // makes the tap open a fake profile.
        PlayerService::Data::BackendDataManager::Instance()->BackendDataList().at(bot)->SetFakeProfileData(
            std::make_shared<ProfileData>());
        tap(0);
        EXPECT_EQ(profile.BackendId(), bot);
        EXPECT_EQ(profile.PlayerName(), "Player3");
        EXPECT_TRUE(profile.IsFakeProfile);
        // The third row is player 2 after the rebuild. The fake flag left by the tap before must
        // be cleared for a real profile.
        tap(2);
        EXPECT_EQ(profile.BackendId(), room.match.PlayerId(1));
        EXPECT_FALSE(profile.IsFakeProfile);

        // A row emptied by a rebuild no longer opens its former player's profile.
        PlayerStatManager::Instance()->TryFind(2)->Enabled = false;
        board.ShowGameEndScoreboardFFA(true);
        EXPECT_EQ(Lines(board.FFARows())[2], "");
        // The id of player 2 from the earlier tap has to be forgotten first, or it would look as
        // if the emptied row still opened his profile.
        profile.RemoveLastId();
        tap(2);
        EXPECT_FALSE(profile.BackendId().has_value());
    });
}

}  // namespace
}  // namespace torvex::test
