#pragma once
// The in-process mobile analytics service: records the reported events for tests.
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

    const std::vector<MobileAnalyticsEvent>& Events() const { return m_events; }
    // How many events of that name were reported.
    int Count(std::string_view name) const;
    // The last event of that name, or nullptr.
    const MobileAnalyticsEvent* FindLastEvent(std::string_view name) const;

private:
    std::vector<MobileAnalyticsEvent> m_events;
};

}  // namespace platform::services
