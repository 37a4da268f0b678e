#pragma once
// One measurement: an event name, its parameters in the order they were added, and the sinks that
// receive it, in delivery order.
#include "services/IAnalyticsEventHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Ruvelle::Analytics {

class SingleMeasurement {
public:
    // 32-bit and 16-bit integers, floats, texts and truth values when built; read back from the
    // batch file, integers are 64-bit and floats double.
    using Value = std::variant<int32_t, int16_t, float, std::string, bool, int64_t, double>;
    using Handler = std::shared_ptr<IAnalyticsEventHandler>;

    SingleMeasurement(std::string name, Handler handler);
    SingleMeasurement(std::string name, const Handler* handlers, size_t count);
    SingleMeasurement(std::string name, std::vector<Handler> handlers);

    std::string Name;
    std::vector<std::pair<std::string, Value>> Fields;
    std::vector<Handler> AnalyticsEventHandlers;

    // Adds one parameter under the key cleaned of spaces and commas; texts are cleaned likewise and
    // quoted. Ignored for an empty key, a 64-bit or double value, a key already present (after
    // cleaning) and an empty text.
    void AddParameter(std::string_view key, Value value);
    void AddParameter(std::string_view key, const char* value) { AddParameter(key, Value(std::string(value))); }
    // The value of that key, or nullptr.
    const Value* Find(std::string_view key) const;

    // Populate and then Send of each sink in order; inside the editor the sinks send nothing.
    void Send() const;
    // Adds a sink unless this very one is in the list.
    void RegisterLogService(const Handler& handler);

    // Split at spaces and commas, empty pieces dropped, joined with "_".
    static std::string Clean(std::string_view text);
};

struct BatchedMeasurement {
    std::vector<SingleMeasurement> Measurements;
};

}  // namespace Ruvelle::Analytics
