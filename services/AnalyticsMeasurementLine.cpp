/*
 * Converts a measurement into one line of text, JSON wrapped in Base64, and back. EncodeInto
 * writes the JSON by hand into strings that the caller can reuse, while Decode parses with
 * nlohmann::json and rejects a line as a whole at the first thing it cannot accept. ReadBack gives
 * the result of encoding and decoding without doing either. The rules for numbers, repeated keys
 * and sinks therefore exist twice, and a change to the writer or to Decode has to be matched in
 * ReadBack and AssignReadBack.
 */
#include "services/AnalyticsMeasurementLine.h"

#include "core/Utility.h"
#include "platform/engine/Utf8.h"
#include "services/EngineAnalyticsEventHandler.h"
#include "services/HostedAnalyticsEventHandler.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Ruvelle::Analytics {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The text as the JSON writer writes a string: quotes, backslash and control characters escaped,
// everything else as it is. A text that is not UTF-8 throws the writer's own error.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const engine::Utf8::Sequence sequence = engine::Utf8::Decode(text, at);
            if (!sequence.IsValid()) {
                // Lets the library raise its own error, whose text then reaches the caller's
                // report. The throw below it makes sure that the function does not go on with a
                // broken text if dump should return.
                static_cast<void>(nlohmann::json(std::string(text)).dump());
                throw std::runtime_error("a text is not UTF-8");
            }
            out.append(text.substr(at, sequence.length));
            at += sequence.length;
            continue;
        }
        ++at;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Used for the reason that names an unknown sink, so that ReadBack quotes the tag in the way
// Decode's dump does.
std::string Quote(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

// Not a number and the infinities are written as texts, which read back as texts.
const char* NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return nullptr;
}

// The shortest text that reads back as the value (of its own width); no terminator.
std::string_view NumberText(char (&buffer)[64], double value, bool single) {
    // The width matters: 0.1f written as a float gives "0.1", but widened to double it would give
    // "0.10000000149011612".
    const auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                               : std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

void AppendFloat(std::string& out, double value, bool single) {
    if (const char* text = NonFiniteText(value)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    char buffer[64];
    const std::string_view text = NumberText(buffer, value, single);
    out += text;
    // Keeps whole values floating-point when read: 3.0 comes out as "3", which the parser would
    // take for an integer, so it becomes "3.0". A text with an exponent, such as "1e+22", is
    // already read as floating-point and would be broken by the suffix.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void AppendValue(std::string& out, const SingleMeasurement::Value& value) {
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                AppendQuoted(out, v);
            } else if constexpr (std::is_same_v<V, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, float>) {
                AppendFloat(out, v, true);
            } else if constexpr (std::is_same_v<V, double>) {
                AppendFloat(out, v, false);
            } else {
                // The longest 64-bit integer takes 20 characters with its sign, so the buffer
                // suffices; to_chars adds no terminator, hence the append up to result.ptr.
                char buffer[24];
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
                out.append(buffer, result.ptr);
            }
        },
        value);
}

void AppendJson(std::string& out, const SingleMeasurement& measurement) {
    out += "{\"Name\":";
    AppendQuoted(out, measurement.Name);
    out += ",\"Fields\":{";
    bool first = true;
    for (const auto& [key, value] : measurement.Fields) {
        if (!first) out += ',';
        first = false;
        AppendQuoted(out, key);
        out += ':';
        AppendValue(out, value);
    }
    out += "},\"AnalyticsEventHandlers\":[";
    first = true;
    for (const auto& handler : measurement.AnalyticsEventHandlers) {
        // Skipped before the comma is considered, so an empty entry leaves no stray comma in the
        // list.
        if (!handler) continue;
        if (!first) out += ',';
        first = false;
        out += "{\"$type\":";
        AppendQuoted(out, handler->TypeTag());
        out += '}';
    }
    out += "]}";
}

// Standard alphabet, with padding, no line breaks.
void AppendBase64(std::string& out, std::string_view bytes) {
    // Each started group of 3 bytes gives 4 characters: for 4 bytes (4 + 2) / 3 * 4 is 8.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    // Goes through uint8_t first, because a negative char would be sign-extended and spill ones
    // into the neighbouring 6-bit groups.
    const auto at = [&bytes](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t chunk = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kBase64Alphabet[(chunk >> 18) & 0x3F];
        out += kBase64Alphabet[(chunk >> 12) & 0x3F];
        out += kBase64Alphabet[(chunk >> 6) & 0x3F];
        out += kBase64Alphabet[chunk & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 0) return;
    // Missing bytes count as zero bits and missing characters become "=". The single byte "M"
    // (0x4D) splits into 19 and 16 and gives "TQ=="; "Ma" gives "TWE=".
    const uint32_t chunk = (at(i) << 16) | (rest == 2 ? at(i + 1) << 8 : 0);
    out += kBase64Alphabet[(chunk >> 18) & 0x3F];
    out += kBase64Alphabet[(chunk >> 12) & 0x3F];
    out += rest == 2 ? kBase64Alphabet[(chunk >> 6) & 0x3F] : '=';
    out += '=';
}

// Has to accept the same tags as MakeHandler: ReadBack checks here first and then relies on
// MakeHandler to return a sink. A new sink class belongs in both.
bool IsSinkTag(const char* tag) {
    return std::strcmp(tag, HostedAnalyticsEventHandler::kTypeName) == 0 ||
           std::strcmp(tag, EngineAnalyticsEventHandler::kTypeName) == 0;
}

// An unknown tag gives null, which Decode turns into a rejected line.
std::shared_ptr<IAnalyticsEventHandler> MakeHandler(const std::string& tag) {
    if (tag == HostedAnalyticsEventHandler::kTypeName) return std::make_shared<HostedAnalyticsEventHandler>();
    if (tag == EngineAnalyticsEventHandler::kTypeName) return std::make_shared<EngineAnalyticsEventHandler>();
    return nullptr;
}

// `into` becomes the value as the reader gives it back.
void AssignReadBack(SingleMeasurement::Value& into, const SingleMeasurement::Value& value) {
    std::visit(
        [&into](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, bool>) {
                into = v;
            } else if constexpr (std::is_floating_point_v<V>) {
                if (const char* text = NonFiniteText(v)) {
                    into = std::string(text);
                    return;
                }
                char buffer[64];
                // A float is formatted at its own width and then parsed as a double, as a reader
                // of the line would do. So 0.1f comes back as the double 0.1 and not as the
                // widened float value.
                const std::string_view text = NumberText(buffer, v, std::is_same_v<V, float>);
                double read = 0.0;
                std::from_chars(text.data(), text.data() + text.size(), read);
                into = read;
            } else {
                into = int64_t{v};
            }
        },
        value);
}

}  // namespace

std::string AnalyticsMeasurementLine::ToJson(const SingleMeasurement& measurement) {
    std::string out;
    AppendJson(out, measurement);
    return out;
}

std::string AnalyticsMeasurementLine::Encode(const SingleMeasurement& measurement) {
    std::string json;
    std::string line;
    EncodeInto(measurement, json, line);
    return line;
}

// The two strings must be different objects, because the line is built while the JSON is being
// read. If a text is not UTF-8, the exception leaves the JSON half written and the line empty.
void AnalyticsMeasurementLine::EncodeInto(const SingleMeasurement& measurement, std::string& json, std::string& line) {
    json.clear();
    line.clear();
    AppendJson(json, measurement);
    AppendBase64(line, json);
}

// Overwrites a measurement that may have been used before and keeps its strings, fields and sinks
// where they fit. On failure the reason is set and the target may be partly changed; on success
// the reason is left untouched, so the caller clears it beforehand.
bool AnalyticsMeasurementLine::ReadBack(const SingleMeasurement& measurement, SingleMeasurement& into,
                                        std::vector<Field>& spare, std::string* reason) {
    size_t sinks = 0;
    for (const auto& handler : measurement.AnalyticsEventHandlers) {
        if (!handler) continue;
        const char* tag = handler->TypeTag();
        // Mirrors Decode, which refuses a line with an unknown sink, so the caller learns at
        // queueing time that the line would not be readable.
        if (!IsSinkTag(tag)) {
            *reason = "an unknown \"$type\" " + Quote(tag);
            return false;
        }
        if (sinks == into.AnalyticsEventHandlers.size()) into.AnalyticsEventHandlers.emplace_back();
        SingleMeasurement::Handler& kept = into.AnalyticsEventHandlers[sinks++];
        // A sink holds only what its Populate is given, so one of the same class serves again.
        if (!kept || std::strcmp(kept->TypeTag(), tag) != 0) kept = MakeHandler(tag);
    }
    into.AnalyticsEventHandlers.resize(sinks);
    into.Name = measurement.Name;
    size_t count = 0;
    for (const auto& [key, value] : measurement.Fields) {
        // A key written twice reads as one member: in its first place, with the last value.
        Field* field = nullptr;
        // Searches the first count entries only; those behind them are left from an earlier use
        // and their keys must not match. Fields a=1, b=2, a=3 end up as a=3, b=2.
        for (size_t i = 0; i < count && field == nullptr; ++i) {
            if (into.Fields[i].first == key) field = &into.Fields[i];
        }
        if (field == nullptr) {
            if (count == into.Fields.size()) {
                // Takes a field set aside earlier before creating a new one, so that the capacity
                // of its strings is used again.
                if (spare.empty()) {
                    into.Fields.emplace_back();
                } else {
                    into.Fields.push_back(std::move(spare.back()));
                    spare.pop_back();
                }
            }
            field = &into.Fields[count++];
            field->first = key;
        }
        AssignReadBack(field->second, value);
    }
    // Surplus fields are moved to the spare list rather than destroyed, so measurements of varying
    // length can share one pool of storage.
    while (into.Fields.size() > count) {
        spare.push_back(std::move(into.Fields.back()));
        into.Fields.pop_back();
    }
    return true;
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
    // The false argument makes a syntax error or invalid UTF-8 come back as a discarded value
    // instead of an exception. The ordered type keeps the fields in the sequence in which they
    // were written.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (json.is_discarded()) return fail(Problem::NotMeasurement, "not UTF-8 JSON");
    if (!json.is_object()) return fail(Problem::NotMeasurement, "not a JSON object");
    const auto name = json.find("Name");
    if (name == json.end() || !name->is_string()) return fail(Problem::NotMeasurement, "no \"Name\" text");

    std::vector<SingleMeasurement::Handler> handlers;
    // A missing or null list is accepted and gives a measurement without sinks.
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
            // The parser stores non-negative integers as unsigned, and is_number_integer is true
            // for those as well. The second branch therefore excludes them and receives the
            // negative ones.
            if (value.is_boolean()) {
                read = value.get<bool>();
            } else if (value.is_number_integer() && !value.is_number_unsigned()) {
                read = value.get<int64_t>();
            } else if (value.is_number_unsigned()) {
                const auto u = value.get<uint64_t>();
                // Fields hold signed 64-bit integers: 9223372036854775807 is accepted, one more is
                // refused instead of wrapping to a negative number.
                if (u > static_cast<uint64_t>(INT64_MAX)) return fail(Problem::NotMeasurement, "a number out of range");
                read = static_cast<int64_t>(u);
            } else if (value.is_number_float()) {
                read = value.get<double>();
            } else if (value.is_string()) {
                read = value.get<std::string>();
            } else {
                // A null, a list or a nested object rejects the whole line, not just this field.
                return fail(Problem::NotMeasurement, "the field \"" + key + "\" is not a number, text or truth value");
            }
            measurement.Fields.emplace_back(key, std::move(read));
        }
    }
    return measurement;
}

}  // namespace Ruvelle::Analytics
