#pragma once
// The hosted analytics service: its dependency check, events and user properties.
//
// Contract:
// - CheckDependencies never answers inside the call: `done` runs once, on the world's main thread
//   in a later frame, with whether the service can be used on this device.
// - LogEvent and SetUserProperty take effect at once and answer nothing. An event name or property
//   name that is empty is a logged error and is dropped.
// - Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::services {

enum class DependencyStatus : int32_t { Available = 0, Unavailable = 1 };

inline const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::Unavailable: return "Unavailable";
    }
    return "Unknown";
}

// An event parameter: whole number, floating-point number or text.
struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, double, std::string> value;

    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

class IHostedAnalytics {
public:
    using DependencyCheckDone = std::function<void(DependencyStatus status)>;

    virtual ~IHostedAnalytics() = default;

    virtual void CheckDependencies(DependencyCheckDone done) = 0;
    // Parameters keep their order; an event may have none.
    virtual void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

}  // namespace platform::services
