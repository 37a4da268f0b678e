/*
 * Measures one run with two clocks: the wall clock gives the readable start and stop texts, and
 * the stopwatch gives the elapsed time, so a changed system clock does not distort it. Both come
 * from the current world.
 */
#include "core/TimeTracker.h"

#include "platform/engine/World.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

TimeTracker::TimeTracker(std::string name, std::string description)
    : Name(std::move(name)),
      Description(std::move(description)),
      StartTime(FormattedNow()),
      _stopwatch(engine::World::Get().Stopwatch().Seconds()) {}

// The delegated constructor reads both clocks first; the stored values then replace its start
// text, while _stopwatch keeps the present moment.
TimeTracker::TimeTracker(std::string name, std::string description, std::string startTime, std::string stopTime,
                         int64_t elapsedTime)
    : TimeTracker(std::move(name), std::move(description)) {
    StartTime = std::move(startTime);
    StopTime = std::move(stopTime);
    ElapsedTime = elapsedTime;
}

void TimeTracker::Stop(const std::string& /*name*/) {
    StopTime = FormattedNow();
    engine::IStopwatch& stopwatch = engine::World::Get().Stopwatch();
    const double now = stopwatch.Seconds();
    // Whole milliseconds, rounded down: 1.2345 seconds become 1234.
    ElapsedTime = static_cast<int64_t>(std::floor((now - _stopwatch) * 1000.0));
    // A second Stop therefore measures from this one, not from the start.
    _stopwatch = now;
}

std::string TimeTracker::FormattedNow() {
    using namespace std::chrono;
    const auto local = floor<seconds>(engine::World::Get().WallClock().Now().Local());
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{local - day};
    // Hours 0 and 12 both show as 12, and 13 shows as 01.
    int hour = static_cast<int>(time.hours().count()) % 12;
    if (hour == 0) hour = 12;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "[%02u.%02u.%04d %02d:%02d:%02d]", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()), hour,
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return buffer;
}
