#pragma once
// The in-process engine analytics service: records every call for tests, the last kKeptEvents at
// least (see CallRecord), or every one with SetRecordAllEvents.
#include "platform/services/CallRecord.h"
#include "platform/services/IEngineAnalytics.h"

#include <vector>

namespace platform::services {

enum class EngineAnalyticsKind : int32_t { LevelStart, LevelComplete, LevelQuit, Custom };

struct EngineAnalyticsEvent {
    EngineAnalyticsKind kind = EngineAnalyticsKind::Custom;
    std::string name;  // the level name, or the custom event's name
    EngineAnalyticsData data;
};

class InProcessEngineAnalytics final : public IEngineAnalytics {
public:
    EngineAnalyticsResult LevelStart(std::string_view levelName, EngineAnalyticsData data) override;
    EngineAnalyticsResult LevelComplete(std::string_view levelName, EngineAnalyticsData data) override;
    EngineAnalyticsResult LevelQuit(std::string_view levelName, EngineAnalyticsData data) override;
    EngineAnalyticsResult CustomEvent(std::string_view name, EngineAnalyticsData data) override;

    static constexpr size_t kKeptEvents = 1024;
    const std::vector<EngineAnalyticsEvent>& Events() const { return m_events.Entries(); }
    void SetRecordAllEvents(bool all) { m_events.SetRecordAll(all); }
    // The last event of that name, or nullptr.
    const EngineAnalyticsEvent* FindLastEvent(std::string_view name) const;

private:
    EngineAnalyticsResult Record(EngineAnalyticsKind kind, std::string_view name, EngineAnalyticsData data);

    CallRecord<EngineAnalyticsEvent> m_events{kKeptEvents};
};

}  // namespace platform::services
