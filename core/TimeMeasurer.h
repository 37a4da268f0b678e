#pragma once
// The developer stopwatch service: named trackers, each appended to the file "TimeRecords" when it
// stops. A persistent manager of the loading scene.
#include "core/SingletonComponent.h"
#include "core/TimeTracker.h"

#include <string>
#include <vector>

class TimeMeasurer : public SingletonComponent<TimeMeasurer> {
public:
    TimeMeasurer();
    ~TimeMeasurer() override;

    std::vector<TimeTracker> TimeTrackers;  // running trackers, in start order

    void Track(const std::string& name, const std::string& description);
    // Stops the oldest running tracker of that name and records it; an unknown name does nothing.
    void Stop(const std::string& name);

protected:
    void Awake() override;
};
