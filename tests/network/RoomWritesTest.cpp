// What the session writes to the room and logs of what others send it: room state only from the
// master, and a bad peer's repeated errors logged once each.
#include "core/GameSettings.h"
#include "network/DroppedCallLog.h"
#include "platform/realtime/RepeatedErrorFilter.h"
#include "tests/support/MatchSession.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using torvex::test::MatchSession;

// A bomb pick-up seen on a non-master stays local: the master records the same pick-up.
TEST(RoomWrites, ABombPickUpIsWrittenToTheRoomOnlyByTheMaster) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    match.Run(1, [&](engine::World&) { GameSettings::SetC4_Owner(2); });
    match.StepFrames(5);
    match.Run(0, [&](engine::World&) { EXPECT_EQ(GameSettings::C4_Owner(), -1); });
    EXPECT_FALSE(match.Logs(1).Contains("only the master")) << match.Logs(1).Dump();
    match.Run(0, [&](engine::World&) { GameSettings::SetC4_Owner(2); });
    match.StepFrames(5);
    for (int i = 0; i < 2; ++i) {
        match.Run(i, [&](engine::World&) { EXPECT_EQ(GameSettings::C4_Owner(), 2) << i; });
    }
}

WORLD_TEST(DroppedCalls, EachSendersErrorIsLoggedOnceAlsoWhenTheyAlternateAndASendersReasonsAreCapped) {
    for (int i = 0; i < 4000; ++i) {
        DroppedCallLog::Log(i % 2 ? "Dropped unknown remote call A from player 2" : "Dropped unknown remote call B from player 2");
    }
    EXPECT_EQ(Logs().CountContaining("Dropped unknown remote call"), 2);

    Logs().Clear();
    for (int i = 0; i < 4000; ++i) DroppedCallLog::Log(3, "Dropped unknown remote call N" + std::to_string(i) + " from player 3");
    EXPECT_EQ(Logs().CountContaining("from player 3"), static_cast<int>(realtime::RepeatedErrorFilter::kMaxReasonsPerSender) + 1);
    EXPECT_TRUE(Logs().Contains("too many distinct errors from member 3"));
    DroppedCallLog::Log(4, "Dropped unknown remote call A from player 4");  // another sender still logs
    EXPECT_TRUE(Logs().Contains("from player 4"));
}

}  // namespace
