/*
 * Keeps the running trackers in a vector, from Track, which starts one, to Stop, which completes,
 * saves and removes it.
 */
#include "core/TimeMeasurer.h"

#include "core/JsonHelper.h"
#include "platform/engine/Log.h"

#include <algorithm>

TimeMeasurer::TimeMeasurer() = default;
TimeMeasurer::~TimeMeasurer() = default;

void TimeMeasurer::Awake() { InitSingleton(this, true); }

void TimeMeasurer::Track(const std::string& name, const std::string& description) {
    engine::Log("Started tracking " + name);
    TimeTrackers.emplace_back(name, description);
}

void TimeMeasurer::Stop(const std::string& name) {
    const auto it = std::find_if(TimeTrackers.begin(), TimeTrackers.end(),
                                 [&](const TimeTracker& tracker) { return tracker.Name == name; });
    if (it == TimeTrackers.end()) return;
    // The order matters: this fills in the stop and elapsed times that WriteToDisk saves, and the
    // erase comes last because it invalidates the iterator.
    it->Stop(name);
    engine::Log("Stopped tracking " + name);
    JsonHelper::WriteToDisk("TimeRecords", *it);
    TimeTrackers.erase(it);
}
