#pragma once
// The in-process mobile analytics service: records the reported events for tests, the last
// kKeptEvents at least (see CallRecord), or every one with SetRecordAllEvents.
#include "platform/services/CallRecord.h"
#include "platform/services/IMobileAnalytics.h"

#include <vector>

namespace platform::services {

struct MobileAnalyticsEvent {
    std::string name;
    IMobileAnalytics::Values values;
};

class InProcessMobileAnalytics final : public IMobileAnalytics {
public:
    void ReportEvent(std::string_view name, Values values = {}) override;

    static constexpr size_t kKeptEvents = 1024;
    const std::vector<MobileAnalyticsEvent>& Events() const { return m_events.Entries(); }
    void SetRecordAllEvents(bool all) { m_events.SetRecordAll(all); }
    // How many events of that name were reported.
    int Count(std::string_view name) const;
    // The last event of that name, or nullptr.
    const MobileAnalyticsEvent* FindLastEvent(std::string_view name) const;

private:
    CallRecord<MobileAnalyticsEvent> m_events{kKeptEvents};
};

}  // namespace platform::services
