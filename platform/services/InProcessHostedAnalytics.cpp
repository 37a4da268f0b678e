/*
 * Answers dependency checks through a queue and keeps logged events and user properties for tests.
 * Calls are noted in the current ServiceHub, except that an event or property without a name is
 * refused first and leaves no trace but a log line. Events pile up in order, while properties are
 * a map from name to latest value.
 */
#include "platform/services/InProcessHostedAnalytics.h"

#include "platform/engine/Log.h"
#include "platform/services/ServiceHub.h"

#include <utility>

namespace platform::services {

InProcessHostedAnalytics::InProcessHostedAnalytics(HostedAnalyticsSettings settings) : m_settings(settings) {}

InProcessHostedAnalytics::~InProcessHostedAnalytics() = default;

void InProcessHostedAnalytics::CheckDependencies(DependencyCheckDone done) {
    ServiceHub::Current().RecordCall("HostedAnalytics.CheckDependencies");
    // The answer is taken when the check completes, so a test may change it until then.
    m_answers.Post([this, done = std::move(done)] {
        // An empty callback is accepted: the check still completes, with nothing to call.
        if (done) done(m_settings.dependencyStatus);
    });
}

void InProcessHostedAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    if (name.empty()) {
        engine::LogError("Hosted analytics: an event without a name is dropped");
        return;
    }
    ServiceHub::Current().RecordCall("HostedAnalytics.LogEvent");
    m_events.Add({std::string(name), std::move(parameters)});
}

void InProcessHostedAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    if (name.empty()) {
        engine::LogError("Hosted analytics: a user property without a name is dropped");
        return;
    }
    ServiceHub::Current().RecordCall("HostedAnalytics.SetUserProperty");
    // A repeated name overwrites: setting "level" to "1" and then "2" leaves one entry holding
    // "2".
    m_userProperties.insert_or_assign(std::string(name), std::string(value));
}

const AnalyticsEvent* InProcessHostedAnalytics::FindLastEvent(std::string_view name) const {
    const auto& events = m_events.Entries();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

// Returns a copy, so it outlasts later changes. A property set to empty text gives an empty
// string, not nullopt.
std::optional<std::string> InProcessHostedAnalytics::UserProperty(std::string_view name) const {
    const auto it = m_userProperties.find(name);
    if (it == m_userProperties.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform::services
