// The bomb mode between four clients on Harbor, the room clock on the clients' frames: rounds and
// their winners and money, the carrier and his bomb, a plant, a defuse, the explosion and what a
// forged call changes (nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <variant>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerInventory.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "hud/DefuseUI.h"
#include "match/C4.h"
#include "match/InGameDollarManager.h"
#include "match/modes/DefuseGameMode.h"
#include "platform/engine/Time.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/match/DefuseRoom.h"

namespace torvex::test {
namespace {

using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;

// ---- rounds, winners and money

TEST(DefuseMatch, WarmUpPaysRawMoneyThenTheFirstRoundResetsItAndPaysEverybody) {
    // The lambda adjusts the mode's settings before the match opens. Four clients take part;
    // client c plays player c + 1, and client 0 is the master.
    DefuseRoom bomb([](DefuseGameMode& m) {
        m._gameStartState = GameStates::WarpUp;
        // Play may begin only once all four have a team, so the countdown cannot start early.
        m._roundStartPlayers = 4;
        m._warmupToRoundStartDelay = 2;
    });
    bomb.Open();
    // Everybody on a team: the countdown runs, still in warm-up with its 10000.
    ASSERT_TRUE(bomb.AllIn(GameStates::WarpUp));
    EXPECT_EQ(bomb.Money(0), 10000);
    // Half a second at 60 frames a second, well inside the two-second countdown, so its display
    // must still be visible.
    bomb.room.match.StepFrames(30);
    bomb.room.match.Run(0, [](engine::World&) { EXPECT_TRUE(RoomController::Instance()->ru->WarmupToRoundStartShown()); });
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing, 900));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // The warm-up's 10000 went with the warm-up; the first round pays 800.
        EXPECT_EQ(bomb.Money(c), 800);
        bomb.room.match.Run(c, [](engine::World&) { EXPECT_FALSE(RoomController::Instance()->ru->WarmupToRoundStartShown()); });
    }
    // Four players have to be split evenly. The other tests rely on this when they index into a
    // team.
    EXPECT_EQ(bomb.Team(PlayerTeam::BlueTeam).size(), 2u);
    EXPECT_EQ(bomb.Team(PlayerTeam::RedTeam).size(), 2u);
}

TEST(DefuseMatch, BlueWipedOutGivesRedTheRoundAndTheMoneyOnEveryClient) {
    // The result appears 3 s into the round end, so a 5 s pause leaves time to look at it before
    // the next round clears the screen.
    DefuseRoom bomb([](DefuseGameMode& m) { m._delayBetweenRounds = 5.0f; });
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    const std::vector<int32_t> blue = bomb.Team(PlayerTeam::BlueTeam);
    const std::vector<int32_t> red = bomb.Team(PlayerTeam::RedTeam);
    ASSERT_EQ(blue.size(), 2u);
    ASSERT_EQ(red.size(), 2u);
    // Play can start before every avatar is ready on every client, so the test waits for them
    // before it shoots.
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    const int32_t killer = red[0];
    for (const int32_t victim : blue) {
        bomb.room.Shoot(killer, victim);
        // Lets one kill settle on all clients before the next shot.
        bomb.room.match.StepFrames(10);
    }
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 300));
    bomb.room.match.StepSeconds(3.2f);  // the round result shows after 3 s
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::RedTeam), 1);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::BlueTeam), 0);
        // Worked through for the first round: the killer has 800 + 3200 + 600 = 4600, his teammate
        // 4000, and each Blue player 800 + 1700 = 2500.
        const int32_t player = TdmRoom::PlayerOf(c);
        const bool onRed = bomb.room.TeamOf(c, player) == PlayerTeam::RedTeam;
        // 800 at the start, 3200 won or 1700 lost, and 300 a kill for the killer.
        EXPECT_EQ(bomb.Money(c), 800 + (onRed ? 3200 : 1700) + (player == killer ? 600 : 0));
        bomb.room.match.Run(c, [](engine::World&) { EXPECT_TRUE(RoomController::Instance()->ru->WinImageShown()); });
    }
    // The next round starts without round-start money.
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing, 600));
    // Client 0 plays player 1, hence the fixed ids. The sum is the same as at the end of round
    // one; a second start payment would make it 800 higher.
    EXPECT_EQ(bomb.Money(0), 800 + (bomb.room.TeamOf(0, 1) == PlayerTeam::RedTeam ? 3200 : 1700) + (killer == 1 ? 600 : 0));
}

// Round 1 to Red (Blue wiped out), round 2 to Blue (Red wiped out before a plant): the round limit
// of 2 ends the match 3 s later with equal scores, which go to Red.
TEST(DefuseMatch, TheRoundLimitEndsTheMatchAndEqualScoresGoToRed) {
    DefuseRoom bomb([](DefuseGameMode& m) {
        m._numberOfRounds = 2;
        // With two rounds a majority is a single win, so leaving this on would end the match after
        // Red's first round.
        m._endGameInCaseOfObviousWin = false;
    });
    bomb.Open();
    // Plays one round in which one team loses everybody. A failed fatal check inside returns only
    // from this lambda, and the test itself goes on.
    const auto wipe = [&](PlayerTeam victims) {
        ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing, 900));
        ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 900));
        // The shooter comes from the team that is not being wiped out, so the winner changes from
        // one call to the next.
        const int32_t killer = bomb.Team(victims == PlayerTeam::BlueTeam ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam)[0];
        for (const int32_t victim : bomb.Team(victims)) {
            bomb.room.Shoot(killer, victim);
            bomb.room.match.StepFrames(10);
        }
        ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 300));
    };
    wipe(PlayerTeam::BlueTeam);
    wipe(PlayerTeam::RedTeam);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::BlueTeam), 1);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::RedTeam), 1);
    }
    // Half a second short of the 3 s delay the match must still be open. The 120 frames that
    // follow cover the remainder with room to spare.
    bomb.room.match.StepSeconds(2.5f);
    EXPECT_FALSE(bomb.AllIn(GameStates::GameEnd));
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::GameEnd, 120));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // The score is 1 to 1, yet no client may report a draw: Red players have won and Blue
        // players have lost.
        const bool onRed = bomb.room.TeamOf(c, TdmRoom::PlayerOf(c)) == PlayerTeam::RedTeam;
        bomb.room.match.Run(c, [&](engine::World&) {
            EXPECT_EQ(DefuseRoom::Mode().GetLocalMatchResult(), onRed ? MatchResult::Won : MatchResult::Lost);
            // The last round showed no round result.
            EXPECT_FALSE(RoomController::Instance()->ru->BlueBannerShown());
        });
    }
}

// With the obvious-win option a team holding the majority of the round limit (rounded up) ends the
// match: 4 wins of 7 rounds, and 4 of 8 too. Red takes every round by wiping Blue out.
class DefuseObviousWin : public ::testing::TestWithParam<int32_t> {};

// Runs once for each round limit listed below. Half of 7 rounded up is 4 and half of 8 is 4, so
// one body fits both. The even limit is the telling one, since four of eight wins is not more than
// half.
TEST_P(DefuseObviousWin, EndsTheMatchAtFourRoundWins) {
    const int32_t rounds = GetParam();
    DefuseRoom bomb([rounds](DefuseGameMode& m) {
        m._numberOfRounds = rounds;
        m._endGameInCaseOfObviousWin = true;
    });
    bomb.Open();
    // The counter is the number of wins Red will have after this pass. Waiting for Playing at the
    // start of passes two to four proves that one, two and three wins did not end the match.
    for (int32_t won = 1; won <= 4; ++won) {
        SCOPED_TRACE(won);
        // Three wins leave the match running: the next round comes.
        ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing, 900));
        ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 900));
        const int32_t killer = bomb.Team(PlayerTeam::RedTeam)[0];
        for (const int32_t victim : bomb.Team(PlayerTeam::BlueTeam)) {
            bomb.room.Shoot(killer, victim);
            bomb.room.match.StepFrames(10);
        }
        ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 300));
    }
    // After the fourth win no further round may come; the match goes from the round end to its own
    // end.
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::GameEnd, 400));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::RedTeam), 4);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::BlueTeam), 0);
        const bool onRed = bomb.room.TeamOf(c, TdmRoom::PlayerOf(c)) == PlayerTeam::RedTeam;
        bomb.room.match.Run(c, [&](engine::World&) {
            EXPECT_EQ(DefuseRoom::Mode().GetLocalMatchResult(), onRed ? MatchResult::Won : MatchResult::Lost);
        });
    }
}

// An odd and an even limit with the same threshold.
INSTANTIATE_TEST_SUITE_P(RoundLimits, DefuseObviousWin, ::testing::Values(7, 8));

// Two players, one leaves during play (the member list still holds him): the match ends 3 s later.
TEST(DefuseMatch, ALeaveThatLeavesOneMemberEndsTheMatchThreeSecondsLater) {
    // Default settings, with two clients instead of four.
    DefuseRoom bomb({}, 2);
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    // Run in client 1's world, so it is that player who leaves and the master stays.
    bomb.room.match.Run(1, [](engine::World&) { realtime::IRoomClient::Current()->LeaveRoom(); });
    bomb.room.match.StepSeconds(2.5f);
    // Reads the state of client 0 alone, because the client that left no longer follows the match.
    const auto state = [&] {
        GameStates now = GameStates::NewRoom;
        bomb.room.match.Run(0, [&](engine::World&) { now = GameSettings::CurrentGameState(); });
        return now;
    };
    // 2.5 s after the leave the delay is still running, so an end at this point would be too
    // early.
    EXPECT_NE(state(), GameStates::GameEnd);
    EXPECT_TRUE(bomb.room.match.StepUntil([&] { return state() == GameStates::GameEnd; }, 120));
}

// Three a side. The carrier plants and leaves: the master names the first Red player in ranking
// order the carrier on every client, here the one whose kill puts him ahead of the one listed first.
TEST(DefuseMatch, TheCarrierLeavingAfterThePlantHandsTheRoleToTheBestRankedRedPlayer) {
    DefuseRoom bomb([](DefuseGameMode& m) { m._bombPlantTime = 1; }, 6);
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4, 5, 6}); }, 600));
    // Client 0's view is used because the master is the one who will name the successor.
    const int32_t carrier = bomb.Carrier(0);
    ASSERT_EQ(bomb.room.TeamOf(0, carrier), PlayerTeam::RedTeam);
    // The carrier is about to leave. Were he player 1, the master would leave with him and the
    // test would cover a different case.
    ASSERT_NE(carrier, 1) << "the master's player must stay";
    std::vector<int32_t> others;
    for (const int32_t red : bomb.Team(PlayerTeam::RedTeam)) {
        if (red != carrier) others.push_back(red);
    }
    ASSERT_EQ(others.size(), 2u);
    // The second of the remaining Red players is chosen on purpose. Without the kill below, the
    // team order would favour others[0], so a handover that ignored the ranking would pick the
    // wrong man.
    const int32_t ranked = others[1];
    bomb.room.Shoot(ranked, bomb.Team(PlayerTeam::BlueTeam)[0]);
    // The kill has to be in the master's statistics before the carrier leaves, or the ranking
    // could still be the old one.
    ASSERT_TRUE(bomb.room.match.StepUntil(
        [&] { return bomb.On<int32_t>(0, [&] { return PlayerStatManager::Instance()->Find(ranked)->KillCount; }) == 1; }, 120));
    bomb.Plant(carrier);

    bomb.room.match.Run(carrier - 1, [](engine::World&) { realtime::IRoomClient::Current()->LeaveRoom(); });
    // True once every client except the one that left names the new carrier.
    const auto handedOver = [&] {
        for (int c = 0; c < 6; ++c) {
            if (c != carrier - 1 && bomb.Carrier(c) != ranked) return false;
        }
        return true;
    };
    ASSERT_TRUE(bomb.room.match.StepUntil(handedOver, 120));
    for (int c = 0; c < 6; ++c) {
        if (c == carrier - 1) continue;
        SCOPED_TRACE(c);
        // The handover must not disturb the round: the bomb stays planted for the five who remain.
        bomb.room.match.Run(c, [](engine::World&) { EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::BombPlanted); });
    }
}

// A fifth player joins during the first round: he is told to wait, and his client neither counts
// nor shows the round he joined in.
TEST(DefuseMatch, APlayerJoiningDuringPlayWaitsAndDoesNotCountThatRound) {
    DefuseRoom bomb([](DefuseGameMode& m) {
        // Four players are enough to start, so the round does not wait for the fifth client.
        m._roundStartPlayers = 4;
        m._delayBetweenRounds = 5.0f;
    }, 5);
    // Opens four clients beginning with client 0; the fifth is opened further down, once play is
    // under way.
    bomb.Open(0, 4);
    // AllIn would also ask the fifth client, so the state is gathered by hand from the first four.
    ASSERT_TRUE(bomb.room.match.StepUntil([&] {
        bool playing = true;
        for (int c = 0; c < 4; ++c) {
            bomb.room.match.Run(c, [&](engine::World&) { playing = playing && GameSettings::CurrentGameState() == GameStates::Playing; });
        }
        return playing;
    }, 900));
    // The fifth client has no scene yet: only the first four are asked.
    ASSERT_TRUE(bomb.room.match.StepUntil([&] {
        bool alive = true;
        for (int c = 0; c < 4; ++c) {
            for (int32_t p = 1; p <= 4; ++p) {
                // The avatar may not exist yet, so the pointer is tested before it is used. A
                // player counts as ready only when he is neither killed nor still under IlvulOn.
                bomb.room.WithAvatar(c, p, [&](PlayerNetwork* a) { alive = alive && a && !a->PlayerKilled() && !a->IlvulOn(); });
            }
        }
        return alive;
    }, 600));
    bomb.Open(4, 1);
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing, 300));
    // The newcomer's own client shows him the notice that he has to wait.
    bomb.room.match.Run(4, [](engine::World&) { EXPECT_TRUE(RoomController::Instance()->ru->RoundStartWarningShown()); });
    std::vector<int32_t> blue;
    int32_t killer = 0;
    // Sorts players 1 to 4 by team as client 0 sees them. The newcomer is left out and is neither
    // shot nor used as the shooter, which ends up being the last player not on Blue.
    for (int32_t p = 1; p <= 4; ++p) {
        if (bomb.room.TeamOf(0, p) == PlayerTeam::BlueTeam) blue.push_back(p);
        else killer = p;
    }
    for (const int32_t victim : blue) {
        bomb.room.Shoot(killer, victim);
        bomb.room.match.StepFrames(10);
    }
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 300));
    // Past the 3 s after which a result is shown, so its absence on client 4 is not just a matter
    // of timing.
    bomb.room.match.StepSeconds(3.2f);
    EXPECT_EQ(bomb.RoundScore(0, PlayerTeam::RedTeam), 1);
    // The same round counts on client 0 and not on client 4, so the scores of the two differ from
    // here on.
    EXPECT_EQ(bomb.RoundScore(4, PlayerTeam::RedTeam), 0);
    bomb.room.match.Run(0, [](engine::World&) { EXPECT_TRUE(RoomController::Instance()->ru->WinImageShown()); });
    bomb.room.match.Run(4, [](engine::World&) { EXPECT_FALSE(RoomController::Instance()->ru->WinImageShown()); });
}

// ---- the carrier and his bomb

TEST(DefuseMatch, TheCarrierIsARedPlayerWhoAloneHoldsTheBomb) {
    DefuseRoom bomb;
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    const int32_t carrier = bomb.Carrier(0);
    ASSERT_EQ(bomb.room.TeamOf(0, carrier), PlayerTeam::RedTeam);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // All clients must agree on one carrier, not merely each name some Red player.
        EXPECT_EQ(bomb.Carrier(c), carrier);
        bomb.room.match.Run(c, [&](engine::World&) {
            // Comparing two booleans checks both directions: the carrier has the special slot
            // filled, and every other Red player has it empty.
            for (PlayerStats* record : PlayerStatManager::Instance()->GetTeamPlayers(PlayerTeam::RedTeam)) {
                EXPECT_EQ(record->Inventory().HasCarriedWeaponSlot(SlotTypes::Special), record->PlayerId() == carrier)
                    << record->PlayerId();
            }
        });
    }
    bomb.room.match.Run(carrier - 1, [&](engine::World&) {
        // The id packs three numbers: the player, plus 1 x 100000, plus 21 x 1000000000. For
        // player 3 that gives 21000100003.
        const int64_t id = PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(static_cast<int16_t>(carrier), 1, 21);
        EXPECT_EQ(id, carrier + 100000 + 21'000'000'000LL);
        // The bomb also has to be present in the weapon data under that id, on the carrier's own
        // client.
        EXPECT_TRUE(PlayerService::Data::PlayerWeaponData::IsExist(id));
        EXPECT_TRUE(DefuseUI::Instance()->HaveBombTextShown());
    });
    // The notice is temporary and has to be gone after 5.5 s.
    bomb.room.match.StepSeconds(5.5f);
    bomb.room.match.Run(carrier - 1, [](engine::World&) { EXPECT_FALSE(DefuseUI::Instance()->HaveBombTextShown()); });
}

// ---- plant, defuse and explosion

TEST(DefuseMatch, ForgedPlantsAndDefusesChangeNothingOnAnyClient) {
    DefuseRoom bomb;
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    const int32_t carrier = bomb.Carrier(0);
    const std::vector<int32_t> red = bomb.Team(PlayerTeam::RedTeam);
    // With two Red players, whichever of them is not the carrier.
    const int32_t otherRed = red[0] == carrier ? red[1] : red[0];
    const int32_t blue = bomb.Team(PlayerTeam::BlueTeam)[0];
    // The first two calls give a point inside the site but come from a wrong sender; the third
    // comes from the carrier but names a point outside it. Each call therefore breaks a single
    // condition.
    bomb.Forge(otherRed - 1, "RPC_OnBombPlanted", {kSiteA + glm::vec3(0, 1, 0)});
    bomb.Forge(blue - 1, "RPC_OnBombPlanted", {kSiteA + glm::vec3(0, 1, 0)});
    bomb.Forge(carrier - 1, "RPC_OnBombPlanted", {glm::vec3(0.0f, 1.0f, 0.0f)});
    bomb.room.match.StepFrames(30);
    EXPECT_TRUE(bomb.AllIn(GameStates::Playing));
    // Client 0 is the master, and its log gives the reason for a refusal. This ties the unchanged
    // state to the intended check instead of to a call that never arrived.
    EXPECT_TRUE(bomb.room.match.Logs(0).Contains("the plant point is not in a bomb site"));
    EXPECT_TRUE(bomb.room.match.Logs(0).Contains("the sender is not the bomb carrier on Red"));

    // A real plant comes first, since without a bomb on the ground the forged defuses could be
    // refused merely for that.
    bomb.Plant(carrier);
    // A Red defuse, and a Blue one from across the map.
    bomb.Forge(otherRed - 1, "RPC_OnBombDefused", {otherRed});
    // This sender is on the right team but was never moved to the bomb, so only the distance can
    // stop him.
    bomb.Forge(blue - 1, "RPC_OnBombDefused", {blue});
    bomb.room.match.StepFrames(30);
    EXPECT_TRUE(bomb.AllIn(GameStates::BombPlanted));
    EXPECT_TRUE(bomb.room.match.Logs(0).Contains("the defuser is not at the planted bomb"));
    EXPECT_TRUE(bomb.room.match.Logs(0).Contains("the defuser is not on Blue"));
}

TEST(DefuseMatch, ACarrierPlantsWithTheRifleInHandAndBlueDefusesForTheRound) {
    DefuseRoom bomb([](DefuseGameMode& m) {
        // One second each for planting and defusing keeps the waits short.
        m._bombPlantTime = 1;
        m._bombDefuseTime = 1;
    });
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    const int32_t carrier = bomb.Carrier(0);
    const int32_t defuser = bomb.Team(PlayerTeam::BlueTeam)[0];
    // Money after the round's start payment, kept per client so that the later checks show only
    // what the plant and the defuse add.
    std::vector<int32_t> before;
    for (int c = 0; c < 4; ++c) before.push_back(bomb.Money(c));
    bomb.Plant(carrier);
    // Overwritten by each client in turn; the value used afterwards is the one client 3 holds.
    glm::vec3 planted{0.0f};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        bomb.room.match.Run(c, [&](engine::World&) {
            EXPECT_TRUE(GameSettings::C4_Planted());
            EXPECT_NE(DefuseRoom::Mode().PlantedBomb(), nullptr);
            // A planted bomb stops the round clock, so the round can no longer end by running out
            // of time.
            EXPECT_FALSE(InGameController::Instance()->IsRoundTimerRunning());
            EXPECT_TRUE(DefuseUI::Instance()->BombIconShown());
            planted = DefuseGameMode::C4_PlantPoint();
        });
        const bool onRed = bomb.room.TeamOf(c, TdmRoom::PlayerOf(c)) == PlayerTeam::RedTeam;
        // The plant pays 1100 to every Red player at once, not only to the planter, and nothing to
        // Blue.
        EXPECT_EQ(bomb.Money(c), before[static_cast<size_t>(c)] + (onRed ? 1100 : 0));
    }
    // Half a unit of tolerance, because the point comes from where the carrier stood and not from
    // the site's exact centre.
    EXPECT_NEAR(planted.x, kSiteA.x, 0.5f);
    // The planter no longer carries the bomb.
    bomb.room.match.Run(carrier - 1, [&](engine::World&) {
        EXPECT_FALSE(PlayerStatManager::Instance()->Find(carrier)->Inventory().HasCarriedWeaponSlot(SlotTypes::Special));
    });

    // Puts the defuser at the bomb horizontally and one unit below the plant point.
    bomb.Teleport(defuser, planted - glm::vec3(0, 1, 0));
    // The button appears only after the defuser's client has noticed that he is at the bomb, so
    // the touch has to wait for it.
    ASSERT_TRUE(bomb.room.match.StepUntil(
        [&] { return bomb.On<bool>(defuser - 1, [] { return DefuseUI::Instance()->DefuseButtonShown(); }); }, 60))
        << "the bomb shows no defuse button";
    // Pressed and not released, because the button must stay down for the whole defuse time.
    bomb.Touch(defuser - 1, &DefuseUI::_defuseButton, true);
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 600));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::BlueTeam), 1);
        EXPECT_EQ(bomb.On<int32_t>(c, [] { return DefuseGameMode::C4_DefuserPlayerId(); }), defuser);
        const bool onRed = bomb.room.TeamOf(c, TdmRoom::PlayerOf(c)) == PlayerTeam::RedTeam;
        // Measured from before the plant, Red gains 1100 + 1700 = 2800 and Blue 1100 + 3200 =
        // 4300. The whole of Blue gets the defuse money, not just the defuser.
        EXPECT_EQ(bomb.Money(c), before[static_cast<size_t>(c)] + (onRed ? 1100 + 1700 : 1100 + 3200));
        // A defused bomb must not go off on any client.
        EXPECT_EQ(bomb.room.match.Probe(c).bombExplosions, 0);
    }
}

TEST(DefuseMatch, TheBombExplodesOnTheMastersClockAndHurtsWithinThirtyUnits) {
    DefuseRoom bomb([](DefuseGameMode& m) {
        m._bombPlantTime = 1;
        // Three seconds are short to wait for, yet long enough to move both Blue players into
        // place first.
        m._bombExplosionTime = 3;
    });
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    const int32_t carrier = bomb.Carrier(0);
    bomb.Plant(carrier);
    glm::vec3 planted{0.0f};
    bomb.room.match.Run(0, [&](engine::World&) { planted = DefuseGameMode::C4_PlantPoint(); });
    // One Blue player 30.9 units away, the other 31.0.
    const std::vector<int32_t> blue = bomb.Team(PlayerTeam::BlueTeam);
    // The two distances lie on either side of the limit: at 30.9 units the player loses 20 of his
    // 100 health, at 31.0 he loses nothing.
    bomb.Teleport(blue[0], planted + glm::vec3(-30.9f, 0, 0));
    bomb.Teleport(blue[1], planted + glm::vec3(0, 0, 31.0f));
    // A third of a second for the new positions to reach the other clients, well before the
    // explosion.
    bomb.room.match.StepFrames(20);
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 400));
    bomb.room.match.StepFrames(10);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // Each client shows the explosion exactly once, although only the master's clock triggers
        // it.
        EXPECT_EQ(bomb.room.match.Probe(c).bombExplosions, 1);
        EXPECT_EQ(bomb.RoundScore(c, PlayerTeam::RedTeam), 1);
    }
    // Both health values are read on one client, so the second also shows that the unhurt player
    // is known there as unhurt.
    bomb.room.match.Run(blue[0] - 1, [&](engine::World&) {
        EXPECT_EQ(PlayerStatManager::Instance()->Find(blue[0])->Health, 80);
        EXPECT_EQ(PlayerStatManager::Instance()->Find(blue[1])->Health, 100);
    });
}


// With 40 s to the explosion the blinks quicken at 18, 27.6, 33.2 and 36 s and stop at 39.6 s;
// the master sends the explosion once, after 40 s.
TEST(DefuseMatch, TheBlinkBandsFollowTheCountdownAndOnlyTheMasterExplodesIt) {
    // Only the planting is shortened; the explosion time keeps its default, on which the expected
    // band times rest.
    DefuseRoom bomb([](DefuseGameMode& m) { m._bombPlantTime = 1; });
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    bomb.Plant(bomb.Carrier(0));
    // The game time of each band's first and last blink start on a client that is not the master.
    std::vector<std::pair<float, float>> starts(6, {-1.0f, -1.0f});
    // No band has this value, so a blink seen on the very first frame counts as a start.
    int lastBand = -1;
    float planted = -1.0f;
    // 42 s of frames, two more than the countdown, as a limit in case the round never ends.
    for (int frame = 0; frame < 42 * 60 && !bomb.AllIn(GameStates::RoundEnd); ++frame) {
        bomb.room.match.Run(1, [&](engine::World&) {
            const engine::GameObject* object = DefuseRoom::Mode().PlantedBomb();
            // The bomb does not exist before the plant arrives or after the explosion. The return
            // leaves only this lambda, and the frame loop goes on.
            const C4* c4 = object ? object->GetComponent<C4>() : nullptr;
            if (!c4) return;
            const float now = engine::Time::time();
            // Time runs from the first frame on which this client sees the bomb, so a delay in
            // receiving the plant does not shift the measured times.
            if (planted < 0.0f) planted = now;
            const int band = c4->CurrentBand();
            // Band 0 is the pause between blinks. A blink starts when a non-zero band differs from
            // the one a frame earlier, so the sequence 0, 1, 1, 0, 1 holds two starts.
            if (band != 0 && band != lastBand) {
                auto& [first, last] = starts[static_cast<size_t>(band)];
                if (first < 0.0f) first = now - planted;
                last = now - planted;
            }
            // Pauses are stored as well, or two blinks of the same band would look like one.
            lastBand = band;
        });
        bomb.room.match.StepFrames(1);
    }
    // Index 0 stands for the pause and is not checked; the entries match bands 1 to 5.
    const float ends[] = {0.0f, 18.0f, 27.6f, 33.2f, 36.0f, 39.6f};
    const float periods[] = {0.0f, 2.15f, 1.15f, 0.45f, 0.325f, 0.14f};
    for (int band = 1; band <= 5; ++band) {
        SCOPED_TRACE(band);
        // The value stays at -1 when a band was never seen.
        EXPECT_GE(starts[static_cast<size_t>(band)].first, 0.0f) << "the band never blinked";
        EXPECT_LT(starts[static_cast<size_t>(band)].second, ends[band] + 0.05f);
        // The last blink of a band has to start within one period before the band ends. For band 1
        // that is between 18 - 2.15 - 0.1 = 15.75 s and 18.05 s, for band 5 between 39.36 s and
        // 39.65 s.
        EXPECT_GT(starts[static_cast<size_t>(band)].second, ends[band] - periods[band] - 0.1f);
    }
    ASSERT_TRUE(bomb.AllIn(GameStates::RoundEnd));
    // One explosion per client: had each client also run down its own countdown, some would show
    // more.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(bomb.room.match.Probe(c).bombExplosions, 1) << c;
}

}  // namespace
}  // namespace torvex::test
