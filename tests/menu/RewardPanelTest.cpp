// The match-end reward panel after real team deathmatch ends on Harbor: what a win, a loss, a draw
// and a private room show and report, the video offer, and the way back to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "core/GameSettings.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventGameFinish.h"
#include "menu/CounterAnimationText.h"
#include "menu/RewardPanel.h"
#include "network/NetworkLobbySettings.h"
#include "platform/services/InProcessVideoAds.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/WorldFixture.h"

namespace torvex::test {
namespace {

using PlayerService::Local::BackendLocalLayer;

// What one client's bus reported at the match end: the currency earned as a match reward (method
// 3) and the match finish.
struct Reports {
    // Reduces an event to "currency amount method", for example "SoftCurrency 260 3", so
    // expectations can be written as plain strings.
    BusRecorder<EventEarnVirtualCurrency, std::string> earnedAll{[](const EventEarnVirtualCurrency& m) {
        return m.CurrencyName() + " " + std::to_string(m.Value()) + " " + std::to_string(m.EarnMethod());
    }};
    // Keeps the entries whose last part is exactly 3. The blank belongs to the comparison, so a
    // method such as 13 would not match, and the length test keeps the subtraction from wrapping
    // below zero.
    std::vector<std::string> Earned() const {
        std::vector<std::string> out;
        for (const auto& e : earnedAll.Seen())
            if (e.size() > 2 && e.compare(e.size() - 2, 2, " 3") == 0) out.push_back(e);
        return out;
    }
    // The text carries mode, map, result, level, kills/deaths and experience in this order; the
    // tests compare it whole or search it for a part.
    BusRecorder<EventGameFinish, std::string> finished{[](const EventGameFinish& m) {
        return m.GameMode() + " map " + std::to_string(m.Map()) + " result " + std::to_string(m.Result()) + " level " +
               std::to_string(m.Level()) + " " + std::to_string(m.KillCount()) + "/" + std::to_string(m.DeathCount()) +
               " exp " + std::to_string(m.Experience());
    }};
};

// The panel as the player reads it: each shown line with its texts, "-" for a hidden part.
std::string Screen(const RewardPanel& p) {
    // Looks at the object's own active flag, so a line counts as hidden when the panel switched
    // that part off itself.
    const auto line = [](const engine::GameObject* o, const std::string& text) { return o->ActiveSelf() ? text : std::string("-"); };
    // The two totals are printed without a visibility test. A "-" in their place is therefore text
    // the panel wrote, as it does for a private room.
    return "total " + p._totalSoftCurrencyReward->GetText() + " exp " + p._totalExperienceReward->GetText() +
           " | part " + line(p._participationParent.Get(), p._participationRewardText->GetText()) + " | win " +
           line(p._winningRewardParent.Get(), p._winningRewardText->GetText()) + " | kills " +
           line(p._killParent.Get(), p._killCountText->GetText() + " for " + p._killRewardText->GetText()) + " | note " +
           line(p._noRewardParent.Get(), "shown") + " | video " +
           line(p._rewardedButton->GetGameObject(), p._videoBoostSoftCurrencyReward->GetText());
}

// Holds a two-client match and what each client reported. A test calls Open, may play some kills,
// then calls EndAndContinue and inspects the panels. Anything that belongs to one client is
// reached inside room.match.Run for that client.
class RewardMatch {
public:
    // The reports start as null pointers, one slot per client; Open fills them once the clients
    // are in the room.
    explicit RewardMatch(float roundSeconds) : room(kClients, {.roundDuration = roundSeconds}), reports(kClients) {}
    // The recorders are released inside the Run of the client that made them. Left to the vector's
    // destructor, they would go away outside that client's context.
    ~RewardMatch() {
        for (int c = 0; c < kClients; ++c) room.match.Run(c, [&](engine::World&) { reports[static_cast<size_t>(c)].reset(); });
    }

    // Both clients in the room, each with the local player cache the loading scene leaves and a
    // scene list whose index 2 is the main menu; client 0 plays for Blue, client 1 for Red.
    void Open(const std::function<void(int)>& beforeEnd = {}) {
        room.OpenInTurn();
        for (int c = 0; c < kClients; ++c) {
            room.match.Run(c, [&](engine::World& world) {
                // A recognisable level that must reappear as "level 4" in the finish report.
                BackendLocalLayer::Instance()->Level = 4;
                for (const char* name : {"Init", "Loading", "MainMenu"}) world.Scenes().AddScene(name, [](engine::World&) {});
                // Created inside the client's Run, so it listens to that client's bus, and before
                // the round ends, so the reward and finish events are not missed.
                reports[static_cast<size_t>(c)] = std::make_unique<Reports>();
                // Runs in the context of client c, which lets a test prepare settings or videos
                // for one client alone. The default argument is an empty function, hence the test.
                if (beforeEnd) beforeEnd(c);
            });
        }
        // Players are numbered from 1 and clients from 0: player 1 plays on client 0. They must be
        // opponents for the shots in the first test to count as kills.
        ASSERT_NE(room.TeamOf(0, 1), room.TeamOf(0, 2));
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2}); }, 900));
    }

    // Plays to GameEnd, then presses the results screen's continue button on every client.
    void EndAndContinue() {
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AllLast(GameStates::GameEnd); }, 60 * 40));
        // A few more frames give the results screen time to appear after the state has changed.
        room.match.StepFrames(10);
        for (int c = 0; c < kClients; ++c) {
            room.match.Run(c, [&](engine::World&) {
                GameEndScoreboard& board = room.Board(c);
                ASSERT_TRUE(board.IsShown());
                // The reward panel must still be closed here, so that what the tests see later was
                // started by the continue button.
                ASSERT_FALSE(Panel(c).IsShown());
                ui::FindWidget<ui::Button>(board._gameEndScoreboardParent.Get(), "ContinueButton")->Click();
            });
        }
    }

    RewardPanel& Panel(int c) { return *room.Board(c)._rewardPanel.Get(); }
    Reports& Seen(int c) { return *reports[static_cast<size_t>(c)]; }

    static constexpr int kClients = 2;
    // Declared before the reports, so the clients' worlds are destroyed after them.
    TdmRoom room;
    std::vector<std::unique_ptr<Reports>> reports;
};

TEST(RewardPanelAtMatchEnd, AWinWithThreeKillsAndALossShowTheirRewardsAndContinueLoadsTheMenu) {
    // Longer than the 3 seconds of the other tests, since the victim has to come back to life
    // between the kills.
    RewardMatch m(12.0f);
    m.Open();
    for (int kill = 0; kill < 3; ++kill) {
        // The victim must be alive on both clients before the next shot, or that shot would add no
        // kill.
        ASSERT_TRUE(m.room.match.StepUntil([&] { return m.room.AliveEverywhere({1, 2}); }, 900)) << kill;
        m.room.Shoot(1, 2);
        // Lets the death take effect; without these frames the next wait could still find the
        // victim alive and end too early.
        m.room.match.StepFrames(2);
    }
    m.EndAndContinue();

    // The totals are complete from the start while the lines that explain them are still hidden.
    // For the winner 260 is 50 for taking part, 150 for the win and 3 kills at 20; the loser has
    // the 50 alone.
    const std::vector<std::string> atOnce = {
        "total 260 exp 21 | part - | win - | kills - | note - | video -",
        "total 50 exp 5 | part - | win - | kills - | note - | video -",
    };
    const std::vector<std::string> later = {
        "total 260 exp 21 | part 50 | win 150 | kills 3 for 60 | note - | video -",
        "total 50 exp 5 | part 50 | win - | kills - | note - | video -",
    };
    for (int c = 0; c < RewardMatch::kClients; ++c) {
        SCOPED_TRACE(c);
        m.room.match.Run(c, [&](engine::World&) {
            RewardPanel& panel = m.Panel(c);
            EXPECT_TRUE(panel.IsShown());
            EXPECT_EQ(Screen(panel), atOnce[static_cast<size_t>(c)]);
            // The boosted amount is half as much again: 260 becomes 390 and 50 becomes 75. It is
            // read directly because Screen prints "-" while the button is hidden.
            EXPECT_EQ(panel._videoBoostSoftCurrencyReward->GetText(), c == 0 ? "390" : "75");
            // Mode and map are taken from the running game, so the expected report does not depend
            // on their names or numbers.
            const std::string mode = InGameController::Instance()->CurrentGameMode()->GameModeName;
            const std::string map = std::to_string(GameSettings::CurrentMapAsInt());
            // The reward is reported as soon as the panel opens, without waiting for the lines to
            // appear.
            EXPECT_EQ(m.Seen(c).Earned(), std::vector<std::string>{c == 0 ? "SoftCurrency 260 3" : "SoftCurrency 50 3"});
            EXPECT_EQ(m.Seen(c).finished.Seen(), std::vector<std::string>{mode + " map " + map +
                                                                            (c == 0 ? " result 1 level 4 3/0 exp 21"
                                                                                    : " result 0 level 4 0/3 exp 5")});
        });
    }
    // The lines come one after another: participation at 0.2 s, the win at 1 s, the kills at 1.8 s.
    m.room.match.StepSeconds(0.5f);
    m.room.match.Run(0, [&](engine::World&) {
        EXPECT_EQ(Screen(m.Panel(0)), "total 260 exp 21 | part 50 | win - | kills - | note - | video -");
    });
    // Together with the half second before, this is about 1.3 s: after the win line at 1 s and
    // before the kill line at 1.8 s.
    m.room.match.StepSeconds(0.8f);
    m.room.match.Run(0, [&](engine::World&) {
        EXPECT_EQ(Screen(m.Panel(0)), "total 260 exp 21 | part 50 | win 150 | kills - | note - | video -");
    });
    // Moves well past the last line, so both panels have reached their final state.
    m.room.match.StepSeconds(2.0f);
    for (int c = 0; c < RewardMatch::kClients; ++c) {
        SCOPED_TRACE(c);
        m.room.match.Run(c, [&](engine::World& world) {
            RewardPanel& panel = m.Panel(c);
            EXPECT_FALSE(GameNetworkManager::Instance().InRoom()) << "the room was left as the panel filled";
            EXPECT_EQ(Screen(panel), later[static_cast<size_t>(c)]) << "no video is ready: the offer stays hidden";
            EXPECT_TRUE(panel.IsCheckingAdAvailability());
            // The handler is called directly because the button is hidden at this point; it has to
            // refuse by itself.
            panel.Click_RewardedButton();
            EXPECT_FALSE(panel.IsRewardedVideoStart()) << "a press without a ready video does nothing";
            EXPECT_TRUE(panel._continueButton->Interactable());

            // Cleared first, so that Normal afterwards can only come from the click.
            GameSettings::CurrentDisconnectReason() = DisconnectReason::None;
            ASSERT_TRUE(panel._continueButton->Click());
            EXPECT_EQ(GameSettings::CurrentDisconnectReason(), DisconnectReason::Normal);
            // The click merely requests the menu; the scene changes on the next frame, which is
            // stepped below before the active index is checked.
            EXPECT_TRUE(world.Scenes().LoadPending());
        });
    }
    m.room.match.StepFrames(1);
    for (int c = 0; c < RewardMatch::kClients; ++c) {
        m.room.match.Run(c, [&](engine::World& world) { EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 2) << c; });
    }
}

TEST(RewardPanelAtMatchEnd, ADrawIsPaidLikeALossAndAPrivateRoomShowsNoReward) {
    RewardMatch m(3.0f);
    // The private flag is set on client 0 alone. Client 1 ends the same goalless match with an
    // ordinary reward, which gives a direct comparison.
    m.Open([](int c) {
        if (c == 0) Settings<NetworkLobbySettings>::Instance().IsPrivateRoom = true;
    });
    m.EndAndContinue();
    // Past the 1.8 s at which the last line could appear, so a "-" now means the line is not
    // coming.
    m.room.match.StepSeconds(2.5f);

    // The private room shows the note and dashes for its totals; the draw shows the 50 and 5 that
    // a loss pays.
    const std::vector<std::string> shown = {
        "total - exp - | part - | win - | kills - | note shown | video -",
        "total 50 exp 5 | part 50 | win - | kills - | note - | video -",
    };
    for (int c = 0; c < RewardMatch::kClients; ++c) {
        SCOPED_TRACE(c);
        m.room.match.Run(c, [&](engine::World&) {
            // Neither team won: the mode reports no win, whatever it calls the tie.
            const MatchResult result = InGameController::Instance()->CurrentGameMode()->GetLocalMatchResult();
            ASSERT_NE(result, MatchResult::Won);
            EXPECT_EQ(Screen(m.Panel(c)), shown[static_cast<size_t>(c)]);
            const auto& finish = m.Seen(c).finished.Seen();
            // Asserted before the first entry is read below; it also rules out a second finish
            // report.
            ASSERT_EQ(finish.size(), 1u);
            // The result number is taken from the mode itself, and the search skips the mode and
            // map in front of it. In the private room the experience is 0 instead of 5.
            EXPECT_NE(finish[0].find(" result " + std::to_string(static_cast<int32_t>(result)) + " level 4 0/0 exp " + std::string(c == 0 ? "0" : "5")), std::string::npos)
                << finish[0];
            EXPECT_EQ(m.Seen(c).Earned().size(), c == 0 ? 0u : 1u) << "a private room earns nothing";
        });
    }
    // A ready video is still not offered in a private room.
    m.room.match.Run(0, [&](engine::World&) {
        platform::services::Services::LocalVideoAds().SetReady(RewardPanel::kDoubleRewardPlacement, true);
    });
    // The panel looks for a video repeatedly, so it gets time to notice the one that has just
    // become ready.
    m.room.match.StepSeconds(1.5f);
    m.room.match.Run(0, [&](engine::World&) { EXPECT_FALSE(m.Panel(0)._rewardedButton->GetGameObject()->ActiveSelf()); });
}

TEST(RewardPanelAtMatchEnd, AWatchedVideoPaysHalfAgainAndASkippedOneBringsTheOfferBack) {
    RewardMatch m(3.0f);
    // The video is made ready before the match ends, so the offer stands as soon as the panel
    // opens. Client 0 watches to the end and client 1 skips, which covers both outcomes in one
    // match.
    m.Open([](int c) {
        auto& ads = platform::services::Services::LocalVideoAds();
        ads.SetReady(RewardPanel::kDoubleRewardPlacement, true);
        ads.SetShowResult(c == 0 ? platform::services::VideoShowResult::Finished : platform::services::VideoShowResult::Skipped);
    });
    m.EndAndContinue();
    m.room.match.StepFrames(2);
    // Balances just before the video. The credit is checked as a difference, so what the player
    // owned earlier does not matter.
    std::vector<int32_t> before(RewardMatch::kClients);
    for (int c = 0; c < RewardMatch::kClients; ++c) {
        SCOPED_TRACE(c);
        m.room.match.Run(c, [&](engine::World&) {
            RewardPanel& panel = m.Panel(c);
            ASSERT_TRUE(panel._rewardedButton->GetGameObject()->ActiveSelf()) << "the ready video is offered";
            EXPECT_EQ(panel._videoBoostSoftCurrencyReward->GetText(), "75");
            before[static_cast<size_t>(c)] = BackendLocalLayer::Instance()->PlayerCurrencies[CurrencyTypes::SoftCurrency];
            ASSERT_TRUE(panel._rewardedButton->Click());
            EXPECT_TRUE(panel.IsRewardedVideoStart());
            EXPECT_FALSE(panel._rewardedButton->GetGameObject()->ActiveSelf());
            EXPECT_FALSE(panel._continueButton->Interactable()) << "no way out while the video plays";
            // Click reports whether the press was accepted; a button that is not interactable
            // returns false.
            EXPECT_FALSE(panel._continueButton->Click());
        });
    }
    m.room.match.StepFrames(3);
    m.room.match.Run(0, [&](engine::World&) {
        RewardPanel& panel = m.Panel(0);
        EXPECT_TRUE(panel._rewardedVideo->ActiveSelf());
        EXPECT_EQ(panel._totalSoftCurrencyReward->GetText(), "75");
        EXPECT_FALSE(panel._rewardedButton->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(panel._continueButton->Interactable());
        // 75 with the boost less the 50 of the match leaves 25 to credit.
        EXPECT_EQ(BackendLocalLayer::Instance()->PlayerCurrencies[CurrencyTypes::SoftCurrency] - before[0], 25) << "half the match pay";
        // The remembered match pay is back to zero once the boost has been credited.
        EXPECT_EQ(BackendLocalLayer::Instance()->LastMatchSoftCurrency(), 0.0f);
    });
    m.room.match.Run(1, [&](engine::World&) {
        RewardPanel& panel = m.Panel(1);
        EXPECT_FALSE(panel._rewardedVideo->ActiveSelf());
        EXPECT_EQ(panel._totalSoftCurrencyReward->GetText(), "50");
        EXPECT_TRUE(panel._rewardedButton->GetGameObject()->ActiveSelf()) << "the offer is back";
        EXPECT_TRUE(panel._continueButton->Interactable());
        EXPECT_EQ(BackendLocalLayer::Instance()->PlayerCurrencies[CurrencyTypes::SoftCurrency], before[1]) << "nothing credited";
    });
    // The backend refuses the multiplication of a match it never paid: the player is told once.
    ASSERT_TRUE(m.room.match.StepUntil(
        [&] {
            // Feedback messages belong to a client, so the condition has to enter client 0 on each
            // check and carry the answer out in a local flag.
            bool told = false;
            m.room.match.Run(0, [&](engine::World&) { told = !GameSettings::FeedbackData().empty(); });
            return told;
        },
        300));
    // Goes on after the first message, so that a repeated one would have time to arrive and spoil
    // the count.
    m.room.match.StepFrames(30);
    m.room.match.Run(0, [&](engine::World&) {
        const auto& queued = GameSettings::FeedbackData();
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for the prefix.
        EXPECT_EQ(std::count_if(queued.begin(), queued.end(),
                                [](const std::string& text) { return text.rfind(RewardPanel::kMultiplyErrorPrefix, 0) == 0; }),
                  1);
    });
}

// ---- the counting number text

struct Counter {
    CounterAnimationText* counter;
    ui::Text* number;
    // In the order Left, Right; UpdateSideText addresses them by this index.
    std::vector<ui::Text*> sides;
};

// The number's own text is added before the counter, so it is already on the object when the
// counter arrives. The side texts are children and are connected by hand afterwards.
Counter MakeCounter() {
    engine::GameObject* object = ui::Widgets::Create("Counter", nullptr, true);
    Counter made{nullptr, object->AddComponent<ui::Text>(), {}};
    for (const char* name : {"Left", "Right"}) made.sides.push_back(ui::Widgets::Create(name, object, true)->AddComponent<ui::Text>());
    made.counter = object->AddComponent<CounterAnimationText>();
    for (ui::Text* side : made.sides) made.counter->_activatonConnectedTexts.emplace_back(side);
    return made;
}

WORLD_TEST(CounterAnimationTextCounts, TowardsItsTargetAndRoundsHalfToEven) {
    Counter c = MakeCounter();
    // The prefix stays in force: the later updates pass none and still show "x".
    c.counter->UpdateValue("x", -10.0f);
    EXPECT_EQ(c.counter->Target(), 10.0f) << "a float counts towards its absolute value";
    StepFrames(1, 0.05f);  // a fifth of the way
    EXPECT_FLOAT_EQ(c.counter->Current(), 2.0f);
    EXPECT_EQ(c.number->GetText(), "x2");
    // A frame leaves four fifths of the distance, so after 200 frames the rest is far too small to
    // change the rounded text.
    StepFrames(200, 0.05f);
    EXPECT_EQ(c.number->GetText(), "x10");

    c.counter->UpdateValue(-3);
    EXPECT_EQ(c.counter->Target(), -3.0f) << "the integer keeps its sign";
    StepFrames(200, 0.05f);
    EXPECT_EQ(c.number->GetText(), "x-3");

    // 2.5 and 3.5 as the displayed values: halves go to the even neighbour.
    for (const auto& [shown, text] : {std::pair{2.5f, "x2"}, std::pair{3.5f, "x4"}}) {
        c.counter->UpdateValue(shown);
        c.counter->_lerpSpeed = 1.0f / 0.05f;  // the whole way in one frame
        // Speed times frame time is 1, so the value lands exactly on the half. A gradual approach
        // would stop just beside it and not test the rounding of ties.
        StepFrames(1, 0.05f);
        EXPECT_EQ(c.number->GetText(), text);
    }
    // The target stays at 3.5 from the last round of the loop. Once taken in, NaN would spread
    // through every further step towards the target.
    c.counter->UpdateValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(c.counter->Target(), 3.5f) << "a value that is not a number is ignored";
}

WORLD_TEST(CounterAnimationTextCounts, ShowsHidesColoursAndWritesItsConnectedTexts) {
    Counter c = MakeCounter();
    // This switch covers the number and its side texts together, while ChangeSideActivations below
    // leaves the number as it is.
    c.counter->ChangeTextActivation(false);
    EXPECT_FALSE(c.number->Enabled());
    for (ui::Text* side : c.sides) EXPECT_FALSE(side->Enabled());
    c.counter->ChangeSideActivations(true);
    EXPECT_FALSE(c.number->Enabled());
    for (ui::Text* side : c.sides) EXPECT_TRUE(side->Enabled());

    const glm::vec4 red{1.0f, 0.0f, 0.0f, 1.0f};
    c.counter->UpdateColor(red);
    EXPECT_EQ(c.number->Color(), red);
    for (ui::Text* side : c.sides) EXPECT_EQ(side->Color(), red);

    c.counter->UpdateSideText("kills", 1);
    EXPECT_EQ(c.sides[1]->GetText(), "kills");
    // With two side texts the valid indices are 0 and 1; index 2 is logged and nothing is written.
    c.counter->UpdateSideText("none", 2);
    EXPECT_NE(Logs().Dump().find("no connected text 2"), std::string::npos);
}

}  // namespace
}  // namespace torvex::test
