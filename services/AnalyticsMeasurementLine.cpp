#include "services/AnalyticsMeasurementLine.h"

#include "core/Utility.h"
#include "services/EngineAnalyticsEventHandler.h"
#include "services/HostedAnalyticsEventHandler.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Ruvelle::Analytics {
namespace {

std::string Quote(const std::string& text) { return nlohmann::json(text).dump(); }

std::string FloatText(double value, bool single) {
    if (std::isnan(value)) return "\"NaN\"";
    if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buffer[64];
    const auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                               : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

std::string ValueText(const SingleMeasurement::Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return Quote(v);
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, float>) {
                return FloatText(v, true);
            } else if constexpr (std::is_same_v<V, double>) {
                return FloatText(v, false);
            } else {
                return std::to_string(v);
            }
        },
        value);
}

std::shared_ptr<IAnalyticsEventHandler> MakeHandler(const std::string& tag) {
    if (tag == HostedAnalyticsEventHandler::kTypeName) return std::make_shared<HostedAnalyticsEventHandler>();
    if (tag == EngineAnalyticsEventHandler::kTypeName) return std::make_shared<EngineAnalyticsEventHandler>();
    return nullptr;
}

}  // namespace

std::string AnalyticsMeasurementLine::ToJson(const SingleMeasurement& measurement) {
    std::string out = "{\"Name\":" + Quote(measurement.Name) + ",\"Fields\":{";
    bool first = true;
    for (const auto& [key, value] : measurement.Fields) {
        if (!first) out += ',';
        first = false;
        out += Quote(key);
        out += ':';
        out += ValueText(value);
    }
    out += "},\"AnalyticsEventHandlers\":[";
    first = true;
    for (const auto& handler : measurement.AnalyticsEventHandlers) {
        if (!handler) continue;
        if (!first) out += ',';
        first = false;
        out += "{\"$type\":";
        out += Quote(handler->TypeTag());
        out += '}';
    }
    out += "]}";
    return out;
}

std::string AnalyticsMeasurementLine::Encode(const SingleMeasurement& measurement) {
    return Utility::Base64Encode(ToJson(measurement));
}

std::optional<SingleMeasurement> AnalyticsMeasurementLine::Decode(std::string_view line, Problem* problem,
                                                                  std::string* reason) {
    const auto fail = [&](Problem kind, std::string text) -> std::optional<SingleMeasurement> {
        *problem = kind;
        *reason = std::move(text);
        return std::nullopt;
    };
    *problem = Problem::None;
    if (line.empty()) return fail(Problem::Empty, "an empty line");
    std::string bytes;
    try {
        bytes = Utility::Base64Decode(line);
    } catch (const std::exception& error) {
        return fail(Problem::NotBase64, std::string("not Base64: ") + error.what());
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (json.is_discarded()) return fail(Problem::NotMeasurement, "not UTF-8 JSON");
    if (!json.is_object()) return fail(Problem::NotMeasurement, "not a JSON object");
    const auto name = json.find("Name");
    if (name == json.end() || !name->is_string()) return fail(Problem::NotMeasurement, "no \"Name\" text");

    std::vector<SingleMeasurement::Handler> handlers;
    if (const auto list = json.find("AnalyticsEventHandlers"); list != json.end() && !list->is_null()) {
        if (!list->is_array()) return fail(Problem::NotMeasurement, "\"AnalyticsEventHandlers\" is not a list");
        for (const auto& entry : *list) {
            const auto tag = entry.is_object() ? entry.find("$type") : entry.end();
            if (!entry.is_object() || tag == entry.end() || !tag->is_string())
                return fail(Problem::NotMeasurement, "a sink without a \"$type\"");
            auto handler = MakeHandler(tag->get<std::string>());
            if (!handler) return fail(Problem::NotMeasurement, "an unknown \"$type\" " + tag->dump());
            handlers.push_back(std::move(handler));
        }
    }
    SingleMeasurement measurement(name->get<std::string>(), std::move(handlers));
    if (const auto fields = json.find("Fields"); fields != json.end() && !fields->is_null()) {
        if (!fields->is_object()) return fail(Problem::NotMeasurement, "\"Fields\" is not an object");
        for (const auto& [key, value] : fields->items()) {
            SingleMeasurement::Value read;
            if (value.is_boolean()) {
                read = value.get<bool>();
            } else if (value.is_number_integer() && !value.is_number_unsigned()) {
                read = value.get<int64_t>();
            } else if (value.is_number_unsigned()) {
                const auto u = value.get<uint64_t>();
                if (u > static_cast<uint64_t>(INT64_MAX)) return fail(Problem::NotMeasurement, "a number out of range");
                read = static_cast<int64_t>(u);
            } else if (value.is_number_float()) {
                read = value.get<double>();
            } else if (value.is_string()) {
                read = value.get<std::string>();
            } else {
                return fail(Problem::NotMeasurement, "the field \"" + key + "\" is not a number, text or truth value");
            }
            measurement.Fields.emplace_back(key, std::move(read));
        }
    }
    return measurement;
}

}  // namespace Ruvelle::Analytics
