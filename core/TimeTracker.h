#pragma once
// One named stopwatch run of the developer time measurer.
#include "core/JsonHelper.h"

#include <cstdint>
#include <string>

class TimeTracker {
public:
    static constexpr const char* kTypeName = "TimeTracker";

    // Starts now.
    TimeTracker(std::string name, std::string description);
    // A tracker as read back.
    TimeTracker(std::string name, std::string description, std::string startTime, std::string stopTime,
                int64_t elapsedTime);

    std::string Name;
    std::string Description;
    std::string StartTime;
    std::string StopTime;
    int64_t ElapsedTime = 0;  // milliseconds between start and stop, on the steady stopwatch

    // The name is ignored.
    void Stop(const std::string& name);

    // The local time as "[dd.MM.yyyy hh:mm:ss]", the hour on the 12-hour clock without a marker.
    static std::string FormattedNow();

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Name", &TimeTracker::Name),
                                  JsonHelper::Field("Description", &TimeTracker::Description),
                                  JsonHelper::Field("StartTime", &TimeTracker::StartTime),
                                  JsonHelper::Field("StopTime", &TimeTracker::StopTime),
                                  JsonHelper::Field("ElapsedTime", &TimeTracker::ElapsedTime),
                                  JsonHelper::Property("FormattedNow", &TimeTracker::FormattedNowWhenWritten));
    }

private:
    friend class JsonHelper;
    TimeTracker() = default;
    std::string FormattedNowWhenWritten() const { return FormattedNow(); }

    double _stopwatch = 0.0;  // steady seconds at the start
};
