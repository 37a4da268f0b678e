/*
 * Stores named events in arrival order and lets tests count them or find the newest; an event
 * without a name reaches neither the ServiceHub nor the record.
 */
#include "platform/services/InProcessMobileAnalytics.h"

#include "platform/engine/Log.h"
#include "platform/services/ServiceHub.h"

#include <algorithm>
#include <utility>

namespace platform::services {

void InProcessMobileAnalytics::ReportEvent(std::string_view name, Values values) {
    if (name.empty()) {
        engine::LogError("Mobile analytics: an event without a name is dropped");
        return;
    }
    ServiceHub::Current().RecordCall("MobileAnalytics.ReportEvent");
    m_events.Add({std::string(name), std::move(values)});
}

// Counts what the record still holds, so the result can fall short of the number reported once
// older events have been let go.
int InProcessMobileAnalytics::Count(std::string_view name) const {
    const auto& events = m_events.Entries();
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [name](const auto& e) { return e.name == name; }));
}

const MobileAnalyticsEvent* InProcessMobileAnalytics::FindLastEvent(std::string_view name) const {
    const auto& events = m_events.Entries();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

}  // namespace platform::services
