// Countdown timers that survive restarts, and the developer time records.
#include "core/CountdownTimer.h"
#include "core/TimeMeasurer.h"
#include "core/TimeTracker.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/FileUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

// 2026-03-01 15:04:05 local time, one hour east of UTC.
engine::DateTime MarchFirst() {
    engine::DateTime t;
    // Held in UTC, so 14:04:05 here plus the offset of 60 minutes gives 15:04:05 local.
    t.utc = sys_days{year{2026} / 3 / 1} + hours{14} + minutes{4} + seconds{5};
    t.utcOffset = minutes{60};
    return t;
}

// A file that is missing or cannot be opened gives an empty list, so the checks on the number of
// lines fail instead of the helper.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Timers : public torvex::test::WorldFixture {
protected:
    // Every world, also after a restart, starts at the same instant on a clock tests move by hand.
    void SetUpWorld() override {
        auto clock = std::make_unique<engine::ManualWallClock>(MarchFirst(), false);
        // The world takes ownership of the clock, so the plain pointer is saved before the move.
        m_clock = clock.get();
        World().SetWallClock(std::move(clock));
    }
    // Refers to the clock of the current world. After a restart this is a new clock, back at the
    // starting instant, so call it again instead of keeping the reference.
    engine::ManualWallClock& Clock() { return *m_clock; }

private:
    engine::ManualWallClock* m_clock = nullptr;
};

// Game code that, in one frame, starts and ends a timer and records how long a step took.
class OneFrameSaver : public engine::Script {
public:
    void Update() override {
        if (m_saved) return;
        // Set first so that the work is done in one frame only, however many the test steps.
        m_saved = true;
        // Constructing a timer already saves it, and Terminate saves it again, so this frame hands
        // over two timer writes and, through Stop, one time record.
        CountdownTimer timer(CountdownTimer::HoursToSeconds(1), "Chest");
        timer.Terminate();
        TimeMeasurer::Instance()->Track("Frame", "save");
        TimeMeasurer::Instance()->Stop("Frame");
    }

private:
    bool m_saved = false;
};

}  // namespace

WORLD_TEST_F(Timers, AFrameThatSavesATimerAndATimeRecordNeverSyncsOnTheGameThread) {
    // Has to exist before the saver's first Update, which reaches it through Instance().
    engine::GameObject::Create("TimeMeasurer")->AddComponent<TimeMeasurer>();
    engine::GameObject::Create("saver")->AddComponent<OneFrameSaver>();
    StepFrames(3);
    EXPECT_EQ(engine::FileSyncsOnWorldThread(), 0);

    RestartWorld();  // closing the world waits for the writes the frame handed over
    std::optional<CountdownTimer> read = CountdownTimer::RetrieveCountdownTimer("Chest");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->IsTerminated());
    EXPECT_EQ(ReadLines(DataDir() / "TimeRecords.dat").size(), 1u);
}

WORLD_TEST_F(Timers, ATimerSurvivesARestartAndEndsOnTime) {
    {
        // The timer goes out of scope before the restart, so the saved file is the only thing that
        // can bring it back.
        CountdownTimer timer(CountdownTimer::HoursToSeconds(2), "Offer");
        EXPECT_FALSE(timer.IsTimerOver());
    }
    RestartWorld();
    // The restart has put the clock back to 15:04:05, so this is one hour into the two-hour timer.
    Clock().Advance(hours{1});
    std::optional<CountdownTimer> read = CountdownTimer::RetrieveCountdownTimer("Offer");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Name(), "Offer");
    EXPECT_EQ(read->EndTime().utc, MarchFirst().utc + hours{2});
    EXPECT_EQ(read->EndTime().utcOffset, minutes{60});
    EXPECT_FALSE(read->IsTimerOver());
    // One hour and one millisecond more brings the total to just past two hours, the first moment
    // at which the timer counts as over.
    Clock().Advance(hours{1} + milliseconds{1});
    EXPECT_TRUE(read->IsTimerOver());

    // Starting it again replaces the file; it still holds one line.
    CountdownTimer again(60, "Offer");
    again.Terminate();
    // Writes are carried out in the background, so the file may be read directly only after this
    // wait.
    ASSERT_TRUE(World().GetDataFiles().WaitForWrites());
    const std::vector<std::string> lines = ReadLines(DataDir() / "Offer_timer.dat");
    ASSERT_EQ(lines.size(), 1u);
    // The clock stands at 17:04:05.001 local when the timer is started again, and 60 seconds more
    // gives 17:05:05.001. The time is written in local form with its offset.
    EXPECT_EQ(lines[0], R"({"EndTime":"2026-03-01T17:05:05.001+01:00","Name":"Offer","IsTerminated":true})");
}

WORLD_TEST_F(Timers, ATimerIsOverOnlyStrictlyAfterItsEnd) {
    // A length of zero places the end at the current instant, which tests the boundary without
    // moving the clock.
    CountdownTimer timer(0, "Now");
    EXPECT_FALSE(timer.IsTimerOver()) << "at exactly its end time";
    Clock().Advance(milliseconds{1});
    EXPECT_TRUE(timer.IsTimerOver());
}

WORLD_TEST_F(Timers, ATerminatedTimerNeverEnds) {
    CountdownTimer timer(10, "Chest");
    timer.Terminate();
    // A year is far beyond the ten seconds, so only the terminated mark keeps the timer from being
    // over. The copy read back must carry that mark too.
    Clock().Advance(hours{24 * 365});
    EXPECT_FALSE(timer.IsTimerOver());
    std::optional<CountdownTimer> read = CountdownTimer::RetrieveCountdownTimer("Chest");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->IsTerminated());
    EXPECT_FALSE(read->IsTimerOver());
}

WORLD_TEST_F(Timers, MissingOrUnreadableTimersReadAsNone) {
    EXPECT_FALSE(CountdownTimer::RetrieveCountdownTimer("Never").has_value());
    // Valid JSON with an end time that is no date: the failure lies in reading the value, and the
    // log must name the file.
    std::ofstream(DataDir() / "Broken_timer.dat") << "{\"EndTime\":\"yesterday\"}\n";
    EXPECT_FALSE(CountdownTimer::RetrieveCountdownTimer("Broken").has_value());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Broken_timer.dat"));
    // A name that would leave the data folder is refused, never written.
    CountdownTimer escaping(10, "../outside");
    EXPECT_FALSE(std::filesystem::exists(DataDir().parent_path() / "outside_timer.dat"));
    EXPECT_FALSE(CountdownTimer::RetrieveCountdownTimer("../outside").has_value());
}

WORLD_TEST(CountdownTimers, UnitConversions) {
    EXPECT_EQ(CountdownTimer::HoursToSeconds(24), 86400);
    EXPECT_EQ(CountdownTimer::MinutesToSeconds(90), 5400);
    // A million hours is 3.6 billion seconds, more than the 2,147,483,647 that 32 bits can hold.
    // The result stops at the limit instead of wrapping, and likewise on the negative side.
    EXPECT_EQ(CountdownTimer::HoursToSeconds(1'000'000), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(CountdownTimer::HoursToSeconds(-1'000'000), std::numeric_limits<int32_t>::min());
}

WORLD_TEST_F(Timers, FormattedNowUsesTheTwelveHourClock) {
    // 15:04:05 is shown as 03:04:05 with no morning or afternoon mark, so the text cannot be
    // turned back into a unique time.
    EXPECT_EQ(TimeTracker::FormattedNow(), "[01.03.2026 03:04:05]");
    engine::DateTime halfPastMidnight = MarchFirst();
    halfPastMidnight.utc = sys_days{year{2026} / 12 / 30} + hours{23} + minutes{30};  // 00:30 local
    Clock().Set(halfPastMidnight);
    // The hour after midnight is written as 12, not 00, and the date is the local one: the 30th in
    // UTC is already the 31st here.
    EXPECT_EQ(TimeTracker::FormattedNow(), "[31.12.2026 12:30:00]");
}

WORLD_TEST_F(Timers, StoppedTrackersAreAppendedToTheTimeRecords) {
    auto stopwatch = std::make_unique<engine::SteppedStopwatch>();
    // The reference is taken before the world receives the stopwatch, so the test can go on moving
    // it by hand.
    engine::SteppedStopwatch& watch = *stopwatch;
    World().SetStopwatch(std::move(stopwatch));
    auto* measurer = engine::GameObject::Create("TimeMeasurer")->AddComponent<TimeMeasurer>();

    measurer->Track("Load", "first");
    watch.Advance(1.25);
    measurer->Track("Load", "second");
    // Moves only the wall clock. The start and stop times come from it, while the elapsed time
    // comes from the stopwatch, so the two can be told apart below.
    Clock().Advance(seconds{10});
    measurer->Stop("Load");  // the older one
    // Stopping a name that is not tracked must leave the remaining tracker in place.
    measurer->Stop("Unknown");
    ASSERT_EQ(measurer->TimeTrackers.size(), 1u);
    EXPECT_EQ(measurer->TimeTrackers[0].Description, "second");
    watch.Advance(0.5);
    measurer->Stop("Load");
    EXPECT_TRUE(measurer->TimeTrackers.empty());
    EXPECT_TRUE(Logs().Contains("Started tracking Load"));
    EXPECT_EQ(Logs().CountContaining("Stopped tracking Load"), 2);

    // Appended lines reach the disk through the data folder's writer.
    ASSERT_TRUE(engine::DataFiles::Current()->WaitForWrites());
    const std::vector<std::string> lines = ReadLines(DataDir() / "TimeRecords.dat");
    ASSERT_EQ(lines.size(), 2u);
    // The first tracker ran for 1.25 on the stopwatch, hence 1250 milliseconds, although its start
    // and stop times lie ten seconds apart.
    EXPECT_EQ(lines[0],
              R"({"Name":"Load","Description":"first","StartTime":"[01.03.2026 03:04:05]",)"
              R"("StopTime":"[01.03.2026 03:04:15]","ElapsedTime":1250,"FormattedNow":"[01.03.2026 03:04:15]"})");
    EXPECT_NE(lines[1].find(R"("Description":"second")"), std::string::npos);
    // The second tracker began when the stopwatch stood at 1.25 and ended at 1.75, which leaves
    // 500.
    EXPECT_NE(lines[1].find(R"("ElapsedTime":500)"), std::string::npos);
    // The file holds two records, and reading it as a single object gives the last one, as the 500
    // shows.
    std::optional<TimeTracker> read = JsonHelper::ReadFromDisk<TimeTracker>("TimeRecords");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ElapsedTime, 500);
    EXPECT_EQ(read->StopTime, "[01.03.2026 03:04:15]");
}
