// Free-for-all between three clients of one room on the Harbor map, played to its end: every
// player joins Blue, the master publishes one kill total under both team keys, the round clock
// ends the round, the match ends 5 s later, and only the top killer (by member, never by the name
// a member publishes) wins.
#include <gtest/gtest.h>

#include <map>
#include <variant>
#include <vector>

#include "core/Ruvelle_Library.h"
#include "core/ScriptLocalization.h"
#include "match/modes/FFAGameMode.h"
#include "platform/backend/BackendOperation.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {
namespace {

using Room = Ruvelle::Ruvelle_Library::RoomProperties;
using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;

// Client indexes run from 0 and player ids from 1, so client c is player c + 1 throughout. Some
// checks list the ids 1, 2 and 3 outright and need changing along with this number.
constexpr int kClients = 3;

// Gives nothing both for an absent key and for a value of another type. A comparison with a typed
// number therefore also checks that the value was published in exactly that type.
template <class T>
std::optional<T> Published(MatchSession& match, int client, const char* key) {
    return match.On(client, [&](GameNetworkManager& s) -> std::optional<T> {
        const realtime::Value value = s.GetSyncValue(key);
        if (const T* typed = std::get_if<T>(&value)) return *typed;
        return std::nullopt;
    });
}

TdmOptions FreeForAll(float roundDuration, std::vector<std::string> names = {}) {
    return {.roundDuration = roundDuration, .logIn = true, .mode = GameModeTypes::FFA, .names = std::move(names)};
}

// Every client joined Blue by itself and sees every player alive.
void StartPlaying(TdmRoom& room) {
    // The assertions here end only this helper, not the test that called it, so a failed start
    // shows up first and later failures follow from it.
    room.OpenInTurn();
    // Looks at each player through each client, nine views in all, since one client may learn of a
    // team later than another.
    const auto allBlue = [&] {
        for (int c = 0; c < kClients; ++c) {
            for (int32_t p = 1; p <= kClients; ++p) {
                if (room.TeamOf(c, p) != PlayerTeam::BlueTeam) return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(room.match.StepUntil(allBlue, 300)) << "every player joins Blue by himself";
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    ASSERT_TRUE(room.AllLast(GameStates::Playing));
}

// The shooter kills the victim; every client then holds the same total under both kill keys.
void KillAndCheckTotals(TdmRoom& room, int32_t shooter, int32_t victim, int16_t total) {
    // The wait lets a victim of an earlier kill come back first; player 2 dies twice in the first
    // match. The total is the kill count of the whole room, not the shooter's own.
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({shooter, victim}); }, 600));
    room.Shoot(shooter, victim);
    room.match.StepFrames(10);
    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(testing::Message() << "client " << c << " after " << shooter << " killed " << victim);
        // The avatar pointer may be null, so it is tested before it is used. Ten frames after the
        // shot the victim must still count as killed on each client.
        room.WithAvatar(c, victim, [](PlayerNetwork* a) { EXPECT_TRUE(a && a->PlayerKilled()); });
        EXPECT_EQ(Published<int16_t>(room.match, c, Room::BlueTeamKillScore), total);
        EXPECT_EQ(Published<int16_t>(room.match, c, Room::RedTeamKillScore), total);
    }
}

// The flag is optional so that a screen that was never shown differs from one shown to a loser.
struct Outcome {
    MatchResult local = MatchResult::Lost;
    std::map<int32_t, MatchResult> all;  // by player id
    std::string banner;
    std::optional<bool> resultsWon;  // the free-for-all results screen's flag
};

Outcome OutcomeOn(TdmRoom& room, int client) {
    Outcome out;
    room.match.Run(client, [&](engine::World&) {
        GameModeBase* mode = InGameController::Instance()->CurrentGameMode();
        out.local = mode->GetLocalMatchResult();
        // Results are stored by player id, not by record pointer, because each client has its own
        // records and the maps are compared across clients.
        for (const auto& [record, result] : mode->GetAllMatchResults()) out.all[record->PlayerId()] = result;
        out.banner = RoomController::Instance()->ru->FreeBannerText();
    });
    out.resultsWon = room.Board(client).LastShownFFA();
    // Call this once the match has ended on the client: the results screen must have been shown
    // exactly once, and the team version not at all.
    EXPECT_EQ(room.Board(client).ShowFFACount(), 1) << client;
    EXPECT_FALSE(room.Board(client).LastShown().has_value()) << "no team results in free-for-all";
    return out;
}

// The banner's text for the winner, or for no winner (an empty name), in the client's language.
std::string Banner(TdmRoom& room, int client, const std::string& name) {
    std::string text;
    // The text is built inside the client's world because the localised words depend on that
    // client's language.
    room.match.Run(client, [&](engine::World&) {
        text = name.empty() ? ScriptLocalization::InGame_General::NoWinningPlayer()
                            : name + " " + ScriptLocalization::InGame_General::Won() + "\n\n";
    });
    return text;
}

// The reward scripts the master sent for each account: whether each paid a win.
std::map<std::string, std::vector<bool>> RewardWinsSent(TdmRoom& room, int master) {
    std::map<std::string, std::vector<bool>> wins;
    room.match.Run(master, [&](engine::World&) {
        for (const auto& call : room.match.Clients().Backend().Client(master).Calls()) {
            if (call.Operation != platform::backend::BackendOperation::ExecuteCloudScript) continue;
            const nlohmann::json& args = call.Arguments.value("FunctionParameter", nlohmann::json::object());
            // Other cloud scripts carry no IsWon argument and are passed over, so they cannot
            // disturb the lists.
            if (!args.is_object() || !args.contains("IsWon")) continue;
            // Flags are appended in call order. An account that was sent two reward scripts gets
            // two entries, and the tests check both.
            wins[args.value("PlayfabId", std::string())].push_back(args.at("IsWon").get<bool>());
        }
    });
    return wins;
}

// Has to run before the match is played, because RewardWinsSent reads the recorded calls only
// after it.
void RecordBackendCalls(TdmRoom& room) {
    room.match.Clients().RunAll([&](int c, engine::World&) { room.match.Clients().Backend().Client(c).SetRecordAllCalls(true); });
}

// Free-for-all has no team scores: the room controller's first frames take both round-score
// holders off the screen there, and leave them in team deathmatch.
TEST(FreeForAllMatch, TheRoundScoreHoldersAreHiddenOnlyInFreeForAll) {
    // The deathmatch run is the counter-check: without it, holders hidden in each mode would pass
    // too.
    for (const auto& [mode, shown] : {std::pair{GameModeTypes::FFA, false}, std::pair{GameModeTypes::TDM, true}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TdmRoom room(2, {.logIn = true, .mode = mode});
        room.OpenInTurn();
        room.match.StepFrames(5);
        for (int c = 0; c < 2; ++c) {
            // The init capture makes a copy of the structured binding, which C++17 does not let a
            // lambda capture directly.
            room.match.Run(c, [&, shown = shown](engine::World&) {
                const RoomUI& screen = *RoomController::Instance()->ru;
                for (const ui::Text* score : {screen.roundCounterScoreText.Get(), screen.roundTerorScoreText.Get()}) {
                    // It is the score text's parent that gets switched, so the parent's own active
                    // flag is read rather than the text's.
                    EXPECT_EQ(score->GetTransform()->Parent()->GetGameObject()->ActiveSelf(), shown) << "client " << c;
                }
            });
        }
    }
}

TEST(FreeForAllMatch, ThreeClientsPlayToTheRoundClockAndOnlyTheTopKillerWins) {
    TdmRoom room(kClients, FreeForAll(12.0f));
    // Holdings are taken before play starts, as the baseline against which the payment check at
    // the end compares each account.
    const std::vector<nlohmann::json> before = room.AllHoldings();
    RecordBackendCalls(room);
    StartPlaying(room);

    // Player 1 ends with two kills and player 3 with one, while the published total climbs through
    // 1, 2 and 3 whoever shoots.
    KillAndCheckTotals(room, 1, 2, 1);
    KillAndCheckTotals(room, 1, 3, 2);
    KillAndCheckTotals(room, 3, 2, 3);

    // The limit leaves room for the 12-second round, the 5 seconds after it and some slack. It
    // also guards the dereferences below, since LastTime gives something to read only for a state
    // that was reached.
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 25));
    const float playing = *room.States(0).LastTime(GameStates::Playing);
    const float roundEnd = *room.States(0).LastTime(GameStates::RoundEnd);
    const float gameEnd = *room.States(0).LastTime(GameStates::GameEnd);
    EXPECT_NEAR(roundEnd - playing, 12.0f, 1.2f) << "the round clock ended the round";
    EXPECT_GE(gameEnd - roundEnd, 5.0f);
    EXPECT_LT(gameEnd - roundEnd, 5.0f + 3 * kFrame);
    room.match.StepSeconds(3.5f);  // the 3-second request of the round end is dropped

    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        // Counted after the extra 3.5 seconds, so a second end request that was not dropped would
        // show here as a count of 2.
        EXPECT_EQ(room.States(c).Count(GameStates::RoundEnd), 1);
        EXPECT_EQ(room.States(c).Count(GameStates::GameEnd), 1);
        EXPECT_EQ(Published<bool>(room.match, c, Keys::GameEndRewardsGranted), true);
        const Outcome out = OutcomeOn(room, c);
        EXPECT_EQ(out.local, c == 0 ? MatchResult::Won : MatchResult::Lost);
        // Each client works out the results itself, and all must reach the same map, not just
        // agree about their own player.
        EXPECT_EQ(out.all, (std::map<int32_t, MatchResult>{{1, MatchResult::Won}, {2, MatchResult::Lost}, {3, MatchResult::Lost}}));
        EXPECT_EQ(out.resultsWon, c == 0);
        EXPECT_EQ(out.banner, Banner(room, c, "Player1"));
    }
    room.ExpectEachPaidOnce(before);
}

TEST(FreeForAllMatch, WithoutAKillNobodyWinsAndTheBannerSaysSo) {
    TdmRoom room(kClients, FreeForAll(4.0f));
    RecordBackendCalls(room);
    StartPlaying(room);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 15));
    room.match.StepFrames(10);
    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        const Outcome out = OutcomeOn(room, c);
        EXPECT_EQ(out.local, MatchResult::Lost);
        // Without the size check an empty result map would pass the loop below untested.
        ASSERT_EQ(out.all.size(), 3u);
        for (const auto& [player, result] : out.all) EXPECT_EQ(result, MatchResult::Lost) << player;
        EXPECT_EQ(out.resultsWon, false);
        EXPECT_EQ(out.banner, Banner(room, c, ""));
        // The expected banner comes from the same localisation lookup, so two empty texts would
        // match. This makes sure there is something to read.
        EXPECT_NE(out.banner, "");
    }
    const auto wins = RewardWinsSent(room, 0);
    ASSERT_EQ(wins.size(), 3u);
    // Each account is sent two reward scripts, and neither may claim a win when nobody scored.
    for (const auto& [account, sent] : wins) EXPECT_EQ(sent, (std::vector<bool>{false, false})) << account;
}

TEST(FreeForAllMatch, OfTwoTiedTopKillersTheFirstInRecordOrderWins) {
    TdmRoom room(kClients, FreeForAll(12.0f));
    StartPlaying(room);
    // Players 2 and 3 each kill player 1 once.
    KillAndCheckTotals(room, 3, 1, 1);
    // Player 3 scored first and player 2 second, so both hold one kill and the total is 2. If
    // reaching the score first decided a tie, player 3 would win, so this order tells the two
    // rules apart.
    KillAndCheckTotals(room, 2, 1, 2);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 25));
    room.match.StepFrames(10);
    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        int32_t first = 0;
        room.match.Run(c, [&](engine::World&) {
            // Player 1 has no kill, so the first record with exactly one belongs to 2 or 3. The
            // check on it confirms the list order that the expected results rest on.
            for (const PlayerStats* record : PlayerStatManager::Instance()->PlayerStatList()) {
                if (record->KillCount == 1) {
                    first = record->PlayerId();
                    break;
                }
            }
        });
        EXPECT_EQ(first, 2) << "every client keeps the records in join order";
        const Outcome out = OutcomeOn(room, c);
        EXPECT_EQ(out.all, (std::map<int32_t, MatchResult>{{1, MatchResult::Lost}, {2, MatchResult::Won}, {3, MatchResult::Lost}}));
        EXPECT_EQ(out.local, c == 1 ? MatchResult::Won : MatchResult::Lost);
        EXPECT_EQ(out.resultsWon, c == 1);
        EXPECT_EQ(out.banner, Banner(room, c, "Player2"));
    }
}

// Player 3 publishes the top killer's display name: no client counts him a winner, and the
// master's reward scripts pay him as a loser.
TEST(FreeForAllMatch, AMemberPublishingTheTopKillersNameWinsNothing) {
    // The names go by client index, so the third client, player 3, publishes the same name as
    // player 1.
    TdmRoom room(kClients, FreeForAll(8.0f, {"Player1", "Player2", "Player1"}));
    const std::vector<nlohmann::json> before = room.AllHoldings();
    RecordBackendCalls(room);
    StartPlaying(room);
    KillAndCheckTotals(room, 1, 2, 1);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 20));
    room.match.StepFrames(10);
    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        // Confirms that the duplicate name really reached each client. Otherwise the test could
        // pass without ever meeting two players of one name.
        room.match.Run(c, [](engine::World&) { EXPECT_EQ(PlayerStatManager::Instance()->TryFind(3)->Name, "Player1"); });
        const Outcome out = OutcomeOn(room, c);
        EXPECT_EQ(out.all, (std::map<int32_t, MatchResult>{{1, MatchResult::Won}, {2, MatchResult::Lost}, {3, MatchResult::Lost}}));
        EXPECT_EQ(out.local, c == 0 ? MatchResult::Won : MatchResult::Lost);
        EXPECT_EQ(out.resultsWon, c == 0);
        // The banner cannot tell the two apart, since both names read the same. The result map and
        // the screen flags above carry the real check.
        EXPECT_EQ(out.banner, Banner(room, c, "Player1"));
    }
    const auto wins = RewardWinsSent(room, 0);
    // Looked up by account and not by name, so the two players called Player1 stay separate: both
    // scripts of the first pay a win, both of the other a loss.
    EXPECT_EQ(wins.at(room.match.PlayerId(0)), (std::vector<bool>{true, true}));
    EXPECT_EQ(wins.at(room.match.PlayerId(2)), (std::vector<bool>{false, false}));
    room.ExpectEachPaidOnce(before);
}

}  // namespace
}  // namespace torvex::test
