#pragma once
// The in-process hosted analytics service: answers the dependency check as its settings say and
// records events and user properties for tests: the last kKeptEvents events at least (see
// CallRecord), or every one with SetRecordAllEvents; one value per user property.
#include "platform/services/AnswerQueue.h"
#include "platform/services/CallRecord.h"
#include "platform/services/IHostedAnalytics.h"

#include <map>
#include <optional>

namespace platform::services {

struct HostedAnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

class InProcessHostedAnalytics final : public IHostedAnalytics {
public:
    explicit InProcessHostedAnalytics(HostedAnalyticsSettings settings = {});
    ~InProcessHostedAnalytics() override;

    void CheckDependencies(DependencyCheckDone done) override;
    void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    // Test controls and records.
    // The answer of dependency checks that complete from now on.
    void SetDependencyStatus(DependencyStatus status) { m_settings.dependencyStatus = status; }
    static constexpr size_t kKeptEvents = 1024;
    const std::vector<AnalyticsEvent>& Events() const { return m_events.Entries(); }
    void SetRecordAllEvents(bool all) { m_events.SetRecordAll(all); }
    // The last event of that name, or nullptr.
    const AnalyticsEvent* FindLastEvent(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& UserProperties() const { return m_userProperties; }
    std::optional<std::string> UserProperty(std::string_view name) const;

private:
    HostedAnalyticsSettings m_settings;
    CallRecord<AnalyticsEvent> m_events{kKeptEvents};
    std::map<std::string, std::string, std::less<>> m_userProperties;
    AnswerQueue m_answers;
};

}  // namespace platform::services
