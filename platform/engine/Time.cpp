/*
 * Answers the static time queries from the current world's frame timing, and implements the wall
 * clocks and the real-time stopwatch. No time is stored in Time itself, so its results follow
 * whichever world is current.
 */
#include "platform/engine/Time.h"

#include "platform/engine/World.h"

#include <cmath>

namespace engine {

float Time::time() { return World::Get().GetTime().time; }
float Time::deltaTime() {
    const auto& t = World::Get().GetTime();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::fixedDeltaTime() { return World::Get().GetTime().fixedDeltaTime; }
float Time::fixedTime() { return World::Get().GetTime().fixedTime; }
float Time::unscaledTime() { return World::Get().GetTime().unscaledTime; }
float Time::unscaledDeltaTime() { return World::Get().GetTime().unscaledDeltaTime; }
float Time::timeScale() { return World::Get().GetTime().timeScale; }
void Time::SetTimeScale(float scale) { World::Get().SetTimeScale(scale); }
int32_t Time::frameCount() { return World::Get().GetTime().frameCount; }
double Time::realtimeSinceStartup() { return World::Get().Stopwatch().Seconds(); }
bool Time::inFixedTimeStep() { return World::Get().GetTime().inFixedStep; }

DateTime SystemWallClock::Now() const {
    DateTime now;
    now.utc = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now.utc);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds and includes daylight saving at that instant; 19800 becomes 330
    // minutes.
    now.utcOffset = std::chrono::minutes(local.tm_gmtoff / 60);
    return now;
}

void ManualWallClock::OnFrame(double dt) {
    // Time that passes while not following is dropped, not caught up later.
    if (!m_followFrames) return;
    // Whole milliseconds only; the remainder carries so long runs don't drift.
    m_carry += dt * 1000.0;
    // Two frames of 0.0625 s are 62.5 ms each: the first adds 62 and carries 0.5, the second adds
    // 63 and carries 0.
    const double whole = std::floor(m_carry);
    m_carry -= whole;
    m_now.utc += std::chrono::milliseconds(static_cast<int64_t>(whole));
}

double SteadyStopwatch::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

}  // namespace engine
