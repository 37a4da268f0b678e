/*
 * Stores analytics events in a CallRecord so tests can read them back. The four public calls
 * differ just in the kind they hand to Record, which drops an unnamed event before anything is
 * noted, then tells the current ServiceHub and keeps the event.
 */
#include "platform/services/InProcessEngineAnalytics.h"

#include "platform/engine/Log.h"
#include "platform/services/ServiceHub.h"

#include <utility>

namespace platform::services {

EngineAnalyticsResult InProcessEngineAnalytics::Record(EngineAnalyticsKind kind, std::string_view name,
                                                       EngineAnalyticsData data) {
    if (name.empty()) {
        engine::LogError("Engine analytics: an event without a name is dropped");
        return EngineAnalyticsResult::InvalidData;
    }
    // Indexed by the value of EngineAnalyticsKind, so the texts must stay in the enumerators'
    // order: LevelQuit is 2 and picks the third text. A new kind without a text here would index
    // past the array.
    static constexpr const char* kCalls[] = {"EngineAnalytics.LevelStart", "EngineAnalytics.LevelComplete",
                                             "EngineAnalytics.LevelQuit", "EngineAnalytics.CustomEvent"};
    ServiceHub::Current().RecordCall(kCalls[static_cast<int32_t>(kind)]);
    m_events.Add({kind, std::string(name), std::move(data)});
    return EngineAnalyticsResult::Ok;
}

EngineAnalyticsResult InProcessEngineAnalytics::LevelStart(std::string_view levelName, EngineAnalyticsData data) {
    return Record(EngineAnalyticsKind::LevelStart, levelName, std::move(data));
}
EngineAnalyticsResult InProcessEngineAnalytics::LevelComplete(std::string_view levelName, EngineAnalyticsData data) {
    return Record(EngineAnalyticsKind::LevelComplete, levelName, std::move(data));
}
EngineAnalyticsResult InProcessEngineAnalytics::LevelQuit(std::string_view levelName, EngineAnalyticsData data) {
    return Record(EngineAnalyticsKind::LevelQuit, levelName, std::move(data));
}
EngineAnalyticsResult InProcessEngineAnalytics::CustomEvent(std::string_view name, EngineAnalyticsData data) {
    return Record(EngineAnalyticsKind::Custom, name, std::move(data));
}

// Searches from the newest event back. The pointer refers into the record's vector, so a later
// event may invalidate it.
const EngineAnalyticsEvent* InProcessEngineAnalytics::FindLastEvent(std::string_view name) const {
    const auto& events = m_events.Entries();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

}  // namespace platform::services
