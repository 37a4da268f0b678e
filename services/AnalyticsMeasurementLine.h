#pragma once
// One line of the batch file: the measurement as compact JSON ("Name", "Fields",
// "AnalyticsEventHandlers" with each sink's "$type"), UTF-8, in Base64.
#include "services/SingleMeasurement.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvelle::Analytics {

class AnalyticsMeasurementLine {
public:
    AnalyticsMeasurementLine() = delete;

    // The JSON text of the measurement. Throws when a text is not UTF-8.
    static std::string ToJson(const SingleMeasurement& measurement);
    // The line (no "\n"). Throws as ToJson.
    static std::string Encode(const SingleMeasurement& measurement);
    // Encode into kept buffers: `json` gets the JSON text and `line` the line; their storage is
    // reused, so a queue of measurements allocates nothing once they are large enough.
    static void EncodeInto(const SingleMeasurement& measurement, std::string& json, std::string& line);

    enum class Problem { None, Empty, NotBase64, NotMeasurement };
    // The measurement of a line, or nullopt with the problem and its description. Only the two
    // sinks' tags make sinks; anything else in the file makes the line unreadable.
    static std::optional<SingleMeasurement> Decode(std::string_view line, Problem* problem, std::string* reason);

    using Field = std::pair<std::string, SingleMeasurement::Value>;
    // Makes `into` what Decode gives for the line of `measurement` (which must encode): integers
    // 64-bit, floats the double of their written text, sinks of the class their tag names.
    // The storage of `into` is reused: its sinks where their class is the same, its fields, and
    // fields it no longer needs go to `spare` (and come from there first). False, with the reason
    // Decode would give, when the line would be unreadable.
    static bool ReadBack(const SingleMeasurement& measurement, SingleMeasurement& into, std::vector<Field>& spare,
                         std::string* reason);
};

}  // namespace Ruvelle::Analytics
