#pragma once
// A named countdown to a fixed local end time that survives restarts: each change is written at
// once to the timer's own JSON line file, "<Name>_timer.dat", which holds exactly one line.
#include "core/JsonHelper.h"
#include "platform/engine/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CountdownTimer {
public:
    static constexpr const char* kTypeName = "CountdownTimer";
    static constexpr const char* suffix = "_timer";

    // Ends countdownTime seconds from now and is saved at once.
    CountdownTimer(int32_t countdownTime, std::string name);
    // A timer as read back; nothing is saved.
    CountdownTimer(engine::DateTime endTime, std::string name, bool isTerminated);

    const engine::DateTime& EndTime() const { return m_endTime; }
    const std::string& Name() const { return m_name; }
    bool IsTerminated() const { return m_isTerminated; }
    // The end time has passed and the timer was not terminated.
    bool IsTimerOver() const;
    std::string DiskName() const { return m_name + suffix; }

    // Ends the timer early for good: it never counts as over. Saved at once.
    void Terminate();

    // The saved timer of that name; none without a file or when its line does not read.
    static std::optional<CountdownTimer> RetrieveCountdownTimer(std::string_view name);
    static int32_t HoursToSeconds(int32_t hours);
    static int32_t MinutesToSeconds(int32_t minutes);

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("EndTime", &CountdownTimer::m_endTime),
                                  JsonHelper::Field("Name", &CountdownTimer::m_name),
                                  JsonHelper::Field("IsTerminated", &CountdownTimer::m_isTerminated));
    }

private:
    friend class JsonHelper;
    CountdownTimer() = default;
    void Save() const;

    engine::DateTime m_endTime;
    std::string m_name;
    bool m_isTerminated = false;
};
