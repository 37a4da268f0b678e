/*
 * A named countdown kept as an absolute end time on the wall clock, so nothing has to tick and
 * time spent with the game closed counts too. Starting or terminating a timer saves it at once.
 */
#include "core/CountdownTimer.h"

#include "platform/engine/World.h"

#include <chrono>
#include <limits>
#include <utility>

namespace {

engine::DateTime Now() { return engine::World::Get().WallClock().Now(); }

// Seconds are computed in 64 bits and then limited: 600000 hours is 2160000000 seconds, which
// becomes 2147483647 instead of overflowing.
int32_t ClampToInt(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

CountdownTimer::CountdownTimer(int32_t countdownTime, std::string name) : m_name(std::move(name)) {
    m_endTime = Now();
    m_endTime.utc += std::chrono::seconds(countdownTime);
    Save();
}

// Takes the state as given and writes nothing to disk.
CountdownTimer::CountdownTimer(engine::DateTime endTime, std::string name, bool isTerminated)
    : m_endTime(endTime), m_name(std::move(name)), m_isTerminated(isTerminated) {}

// False at the exact end time, and a terminated timer never reports being over.
bool CountdownTimer::IsTimerOver() const { return m_endTime.utc < Now().utc && !m_isTerminated; }

void CountdownTimer::Terminate() {
    m_isTerminated = true;
    Save();
}

void CountdownTimer::Save() const {
    // One atomic replacement, so a crash never leaves the timer's file empty.
    JsonHelper::ReplaceOnDisk(DiskName(), *this);
}

std::optional<CountdownTimer> CountdownTimer::RetrieveCountdownTimer(std::string_view name) {
    return JsonHelper::ReadFromDisk<CountdownTimer>(std::string(name) + suffix);
}

int32_t CountdownTimer::HoursToSeconds(int32_t hours) { return ClampToInt(int64_t{hours} * 3600); }

int32_t CountdownTimer::MinutesToSeconds(int32_t minutes) { return ClampToInt(int64_t{minutes} * 60); }
