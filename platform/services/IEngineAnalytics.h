#pragma once
// The engine's own analytics service: the standard level start, complete and quit events, and
// custom events, each with a name and a table of named values.
//
// Contract:
// - Every call takes effect at once and answers a result the caller may ignore. An empty name is a
//   logged error, dropped and answered InvalidData.
// - Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::services {

enum class EngineAnalyticsResult : int32_t { Ok = 0, InvalidData = 1 };

// A value of an event: whole number, floating-point number, text or truth value.
using EngineAnalyticsValue = std::variant<int64_t, double, std::string, bool>;
// Named values in the order they were given.
using EngineAnalyticsData = std::vector<std::pair<std::string, EngineAnalyticsValue>>;

class IEngineAnalytics {
public:
    virtual ~IEngineAnalytics() = default;

    virtual EngineAnalyticsResult LevelStart(std::string_view levelName, EngineAnalyticsData data) = 0;
    virtual EngineAnalyticsResult LevelComplete(std::string_view levelName, EngineAnalyticsData data) = 0;
    virtual EngineAnalyticsResult LevelQuit(std::string_view levelName, EngineAnalyticsData data) = 0;
    virtual EngineAnalyticsResult CustomEvent(std::string_view name, EngineAnalyticsData data) = 0;
};

}  // namespace platform::services
