#pragma once
// One line of the batch file: the measurement as compact JSON ("Name", "Fields",
// "AnalyticsEventHandlers" with each sink's "$type"), UTF-8, in Base64.
#include "services/SingleMeasurement.h"

#include <optional>
#include <string>
#include <string_view>

namespace Ruvelle::Analytics {

class AnalyticsMeasurementLine {
public:
    AnalyticsMeasurementLine() = delete;

    // The JSON text of the measurement. Throws when a text is not UTF-8.
    static std::string ToJson(const SingleMeasurement& measurement);
    // The line (no "\n"). Throws as ToJson.
    static std::string Encode(const SingleMeasurement& measurement);

    enum class Problem { None, Empty, NotBase64, NotMeasurement };
    // The measurement of a line, or nullopt with the problem and its description. Only the two
    // sinks' tags make sinks; anything else in the file makes the line unreadable.
    static std::optional<SingleMeasurement> Decode(std::string_view line, Problem* problem, std::string* reason);
};

}  // namespace Ruvelle::Analytics
