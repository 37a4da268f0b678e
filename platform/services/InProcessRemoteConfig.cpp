/*
 * Serves configuration values from a JSON file in place of a remote server. Values pass through
 * three stages: Fetch queues a read of the file into m_fetched, Activate moves that set to
 * m_active, and the getters look there first and then in the defaults. A fetch alone therefore
 * changes nothing a getter returns. Stored values keep their own type and are converted on each
 * read; one that cannot be converted throws.
 */
#include "platform/services/InProcessRemoteConfig.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/Log.h"
#include "platform/services/ServiceHub.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace platform::services {
namespace {

// The cases follow the order of ConfigValue's alternatives, so reordering those would make the
// error texts wrong.
const char* KindOf(const ConfigValue& value) {
    switch (value.index()) {
        case 0: return "a boolean";
        case 1: return "a whole number";
        case 2: return "a number";
        default: return "a text";
    }
}

// Succeeds when the entire text is one number, for floating-point types as well as integers. "12"
// gives 12; "12a", " 12", "+12" and empty text give nullopt, as does a number too large for T.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Accepts just the exact forms of true and false: 1 and 1.0 are true, while 2, 0.5 and the text
// "True" give nullopt.
std::optional<bool> ToBoolean(const ConfigValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        if (*i == 0 || *i == 1) return *i == 1;
        return std::nullopt;
    }
    if (const double* d = std::get_if<double>(&value)) {
        if (*d == 0.0 || *d == 1.0) return *d == 1.0;
        return std::nullopt;
    }
    const std::string& s = std::get<std::string>(value);
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
}

std::optional<int64_t> ToLong(const ConfigValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    if (const int64_t* i = std::get_if<int64_t>(&value)) return *i;
    if (const double* d = std::get_if<double>(&value)) {
        // 2^63 is exact as a double; anything at or above it does not fit.
        constexpr double kLimit = 9223372036854775808.0;
        // These checks must come before the cast, which is undefined for a value that does not
        // fit. 3.0 gives 3, 3.5 is refused, and -2^63 is accepted because it is the lowest
        // int64_t.
        if (!std::isfinite(*d) || std::trunc(*d) != *d || *d < -kLimit || *d >= kLimit) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    // Text must be a plain integer: "3.0" is refused here although the number 3.0 is accepted
    // above.
    return ParseWhole<int64_t>(std::get<std::string>(value));
}

std::optional<double> ToDouble(const ConfigValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const int64_t* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const double* d = std::get_if<double>(&value)) return *d;
    const std::optional<double> parsed = ParseWhole<double>(std::get<std::string>(value));
    // from_chars also accepts "inf" and "nan", so these are turned away here.
    if (!parsed || !std::isfinite(*parsed)) return std::nullopt;
    return parsed;
}

std::optional<std::string> ToText(const ConfigValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return std::string(*b ? "true" : "false");
    if (const int64_t* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const double* d = std::get_if<double>(&value)) {
        char buffer[64];
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same double: 0.1 gives "0.1" and 3.0 gives "3". It adds no terminator, so the string is
        // built up to `end`.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        if (error != std::errc()) return std::nullopt;
        return std::string(buffer, end);
    }
    return std::get<std::string>(value);
}

template <class T>
std::optional<T> Convert(const ConfigValue& value) {
    if constexpr (std::is_same_v<T, bool>) return ToBoolean(value);
    else if constexpr (std::is_same_v<T, int64_t>) return ToLong(value);
    else if constexpr (std::is_same_v<T, double>) return ToDouble(value);
    else return ToText(value);
}

}  // namespace

InProcessRemoteConfig::InProcessRemoteConfig(RemoteConfigSettings settings) : m_settings(std::move(settings)) {}

InProcessRemoteConfig::~InProcessRemoteConfig() = default;

// Replaces the whole earlier set of defaults. A key given twice keeps its first position and takes
// its last value: a=1, b=2, a=3 is listed as a=3, b=2.
void InProcessRemoteConfig::SetDefaults(std::vector<std::pair<std::string, ConfigValue>> defaults) {
    ServiceHub::Current().RecordCall("RemoteConfig.SetDefaults");
    m_defaults.clear();
    m_defaultsInOrder.clear();
    for (auto& [key, value] : defaults) {
        // Passes key and value as lvalues so they are copied; the ordered list below still needs
        // the originals.
        const auto [it, inserted] = m_defaults.insert_or_assign(key, value);
        if (inserted) {
            m_defaultsInOrder.emplace_back(std::move(key), std::move(value));
        } else {
            for (auto& entry : m_defaultsInOrder) {
                if (entry.first == it->first) entry.second = it->second;
            }
        }
    }
}

void InProcessRemoteConfig::Fetch(FetchDone done) {
    ServiceHub::Current().RecordCall("RemoteConfig.Fetch");
    ++m_fetchCount;
    m_answers.Post([this, done = std::move(done)] { CompleteFetch(done); });
}

void InProcessRemoteConfig::CompleteFetch(const FetchDone& done) {
    // The outcome is read on completion, so SetFetchOutcome also affects fetches already waiting.
    switch (m_settings.fetchOutcome) {
        case FetchOutcome::Never:
            // Status and reason stay as they were and the callback is not run, though m_fetchCount
            // has already counted the fetch.
            return;
        case FetchOutcome::Success:
            m_fetched = ReadServedValues();
            m_lastStatus = FetchStatus::Success;
            m_lastReason = FetchFailureReason::None;
            break;
        case FetchOutcome::Failure:
            // m_fetched is left alone, so values from an earlier successful fetch can still be
            // activated.
            m_lastStatus = FetchStatus::Failure;
            m_lastReason = m_settings.failureReason;
            break;
        case FetchOutcome::Pending:
            m_lastStatus = FetchStatus::Pending;
            m_lastReason = FetchFailureReason::None;
            break;
    }
    const FetchDone callback = done;  // last: the callback may replace this service
    if (callback) callback();
}

// A missing, unreadable or malformed file yields an empty set, and the fetch still counts as a
// success. Activating that set clears the active values, so the defaults show through again.
InProcessRemoteConfig::ValueMap InProcessRemoteConfig::ReadServedValues() const {
    ValueMap served;
    engine::DataFiles* files = engine::DataFiles::Current();
    if (!files->Exists(m_settings.fileName)) return served;
    const std::optional<std::string> text = files->ReadAll(m_settings.fileName);
    if (!text) return served;  // the read error is logged by DataFiles
    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        engine::LogError("Remote config: '" + m_settings.fileName +
                         "' is not a JSON object of key to value; nothing is served");
        return served;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_boolean()) {
            served.insert_or_assign(key, value.get<bool>());
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            served.insert_or_assign(key, value.get<int64_t>());
        } else if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
            served.insert_or_assign(key, static_cast<int64_t>(value.get<uint64_t>()));
        } else if (value.is_number_float() && std::isfinite(value.get<double>())) {
            served.insert_or_assign(key, value.get<double>());
        } else if (value.is_string()) {
            served.insert_or_assign(key, value.get<std::string>());
        } else {
            engine::LogError("Remote config: '" + m_settings.fileName + "' entry '" + key +
                             "' is not a boolean, number in range or text; it is dropped");
        }
    }
    return served;
}

// Replaces the active set rather than merging, so keys absent from the new set fall back to their
// defaults.
bool InProcessRemoteConfig::Activate() {
    ServiceHub::Current().RecordCall("RemoteConfig.Activate");
    if (!m_fetched) return false;
    m_active = std::move(*m_fetched);
    // Moving the map out leaves the optional engaged; without the reset, a second Activate would
    // return true and install a moved-from map.
    m_fetched.reset();
    return true;
}

void InProcessRemoteConfig::SetFetchOutcome(FetchOutcome outcome, FetchFailureReason reason) {
    m_settings.fetchOutcome = outcome;
    m_settings.failureReason = reason;
}

// Looks at activated values alone, so a key that has just a default gives nullopt.
std::optional<ConfigValue> InProcessRemoteConfig::ActiveValue(std::string_view key) const {
    const auto it = m_active.find(key);
    if (it == m_active.end()) return std::nullopt;
    return it->second;
}

const ConfigValue* InProcessRemoteConfig::FindDefault(std::string_view key) const {
    const auto it = m_defaults.find(key);
    return it == m_defaults.end() ? nullptr : &it->second;
}

// An active value hides the default even if it turns out not to convert; Read then throws instead
// of trying the default.
const ConfigValue* InProcessRemoteConfig::Find(std::string_view key) const {
    const auto it = m_active.find(key);
    return it == m_active.end() ? FindDefault(key) : &it->second;
}

template <class T>
T InProcessRemoteConfig::Read(std::string_view key, const char* typeName) const {
    const ConfigValue* value = Find(key);
    // A key with neither an active value nor a default reads as false, 0, 0.0 or empty text.
    if (!value) return T{};
    if (std::optional<T> converted = Convert<T>(*value)) return *std::move(converted);
    // For example, GetLong on the text "abc" reports that the key holds a text that cannot be read
    // as a long.
    throw RemoteConfigReadError("Remote config: '" + std::string(key) + "' holds " + KindOf(*value) +
                                " that cannot be read as " + typeName);
}

bool InProcessRemoteConfig::GetBoolean(std::string_view key) const { return Read<bool>(key, "a boolean"); }
int64_t InProcessRemoteConfig::GetLong(std::string_view key) const { return Read<int64_t>(key, "a long"); }
double InProcessRemoteConfig::GetDouble(std::string_view key) const { return Read<double>(key, "a double"); }
std::string InProcessRemoteConfig::GetString(std::string_view key) const { return Read<std::string>(key, "a text"); }

}  // namespace platform::services
