/*
 * Builds one analytics event and hands it to its sinks. AddParameter normalises key and text with
 * the same splitting code as Clean, drops what it does not accept and appends the rest to Fields.
 * Find scans that list in order, which also lets AddParameter spot a repeated key. Send only
 * reads: it takes the sinks in list order and gives each the whole measurement.
 */
#include "services/SingleMeasurement.h"

#include "platform/engine/Device.h"

#include <algorithm>

namespace Ruvelle::Analytics {

SingleMeasurement::SingleMeasurement(std::string name, Handler handler) : Name(std::move(name)) {
    AnalyticsEventHandlers.push_back(std::move(handler));
}

SingleMeasurement::SingleMeasurement(std::string name, const Handler* handlers, size_t count)
    : Name(std::move(name)), AnalyticsEventHandlers(handlers, handlers + count) {}

SingleMeasurement::SingleMeasurement(std::string name, std::vector<Handler> handlers)
    : Name(std::move(name)), AnalyticsEventHandlers(std::move(handlers)) {}

namespace {

// Appends the text split at spaces and commas, empty pieces dropped, joined with "_".
void AppendCleaned(std::string& out, std::string_view text) {
    bool written = false;
    bool pendingSeparator = false;
    for (const char c : text) {
        if (c == ' ' || c == ',') {
            // Stays false until a character was written, so leading separators vanish, and one at
            // the end is never flushed: " a, b ," gives "a_b".
            pendingSeparator = written;
            continue;
        }
        if (pendingSeparator) out += '_';
        pendingSeparator = false;
        written = true;
        out += c;
    }
}

}  // namespace

std::string SingleMeasurement::Clean(std::string_view text) {
    std::string out;
    AppendCleaned(out, text);
    return out;
}

void SingleMeasurement::AddParameter(std::string_view key, Value value) {
    if (key.empty()) return;
    if (std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value)) return;
    std::string cleanKey = Clean(key);
    // Compared after cleaning, so "a b" and "a,b" are the same key and the first value stays.
    if (cleanKey.empty() || Find(cleanKey) != nullptr) return;
    if (auto* text = std::get_if<std::string>(&value)) {
        if (text->empty()) return;
        std::string quoted;
        quoted.reserve(text->size() + 2);
        quoted += '"';
        // The opening quote is already in the buffer, but the helper tracks its own written state,
        // so no "_" follows it.
        AppendCleaned(quoted, *text);
        quoted += '"';
        *text = std::move(quoted);
    }
    Fields.emplace_back(std::move(cleanKey), std::move(value));
}

const SingleMeasurement::Value* SingleMeasurement::Find(std::string_view key) const {
    for (const auto& [name, value] : Fields) {
        if (name == key) return &value;
    }
    return nullptr;
}

void SingleMeasurement::Send() const {
    const bool inEditor = engine::Device::Current()->isEditor;
    for (const Handler& handler : AnalyticsEventHandlers) {
        if (!handler) continue;
        // Populate runs in the editor too.
        handler->Populate(*this);
        if (!inEditor) handler->Send();
    }
}

void SingleMeasurement::RegisterLogService(const Handler& handler) {
    if (!handler) return;
    // Compares the pointers, not what the sinks contain.
    if (std::find(AnalyticsEventHandlers.begin(), AnalyticsEventHandlers.end(), handler) != AnalyticsEventHandlers.end())
        return;
    AnalyticsEventHandlers.push_back(handler);
}

}  // namespace Ruvelle::Analytics
