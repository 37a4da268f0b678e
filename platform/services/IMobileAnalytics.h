#pragma once
// The mobile analytics service, apart from the hosted one: events by name, each with an optional
// table of named text values.
//
// Contract:
// - ReportEvent takes effect at once and answers nothing; an empty name is a logged error and is
//   dropped.
// - Main thread only.
#include <map>
#include <string>
#include <string_view>

namespace platform::services {

class IMobileAnalytics {
public:
    using Values = std::map<std::string, std::string>;

    virtual ~IMobileAnalytics() = default;

    virtual void ReportEvent(std::string_view name, Values values = {}) = 0;
};

}  // namespace platform::services
