#pragma once
// Game time of the current world, and the injectable wall clock and stopwatch.
#include <chrono>
#include <cstdint>

namespace engine {

// Frame timing of the world on the calling thread. Game time does not change within a frame;
// inside a fixed step deltaTime() is the fixed step.
class Time {
public:
    static float time();
    static float deltaTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int32_t frameCount();
    static double realtimeSinceStartup();
    static bool inFixedTimeStep();
};

// The local date and time with its offset from UTC.
struct DateTime {
    std::chrono::system_clock::time_point utc;
    std::chrono::minutes utcOffset{0};

    std::chrono::system_clock::time_point Local() const { return utc + utcOffset; }
    int64_t UnixSeconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count();
    }
};

class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual DateTime Now() const = 0;
    // Called once per frame with the frame's unscaled time; the system clock ignores it.
    virtual void OnFrame(double /*unscaledDeltaSeconds*/) {}
};

class SystemWallClock final : public IWallClock {
public:
    DateTime Now() const override;
};

// A clock tests set by hand; it can also follow the frames the world steps.
class ManualWallClock final : public IWallClock {
public:
    explicit ManualWallClock(DateTime start = {}, bool followFrames = true)
        : m_now(start), m_followFrames(followFrames) {}
    DateTime Now() const override { return m_now; }
    void OnFrame(double dt) override;
    void Set(DateTime now) { m_now = now; }
    void Advance(std::chrono::milliseconds by) { m_now.utc += by; }
    void SetFollowFrames(bool follow) { m_followFrames = follow; }

private:
    DateTime m_now;
    bool m_followFrames;
    double m_carry = 0.0;
};

class IStopwatch {
public:
    virtual ~IStopwatch() = default;
    virtual double Seconds() const = 0;
    virtual void OnFrame(double /*unscaledDeltaSeconds*/) {}
};

// Real elapsed time since construction.
class SteadyStopwatch final : public IStopwatch {
public:
    SteadyStopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double Seconds() const override;

private:
    std::chrono::steady_clock::time_point m_start;
};

// Advances only with the frames stepped, so simulated runs are repeatable.
class SteppedStopwatch final : public IStopwatch {
public:
    double Seconds() const override { return m_seconds; }
    void OnFrame(double dt) override { m_seconds += dt; }
    void Advance(double seconds) { m_seconds += seconds; }

private:
    double m_seconds = 0.0;
};

}  // namespace engine
