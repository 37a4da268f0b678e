/*
 * Gives the cloud scripts typed access to their JSON arguments. The typed readers go through Find,
 * which throws for a missing key, and then check the kind and range themselves, so a script gets a
 * value of the right kind or an exception and needs no error checks of its own. Scripts add their
 * own conditions through Reject, which throws the same Error.
 */
#include "platform/backend/server/ScriptArguments.h"

#include <cmath>
#include <limits>

namespace platform::backend {

ScriptArguments::ScriptArguments(std::string script, const nlohmann::json& arguments)
    : m_script(std::move(script)), m_arguments(arguments.is_null() ? nlohmann::json::object() : arguments) {}

void ScriptArguments::Fail(const char* key, const std::string& problem) const {
    throw Error(m_script + ": \"" + key + "\" " + problem);
}

void ScriptArguments::Reject(const std::string& problem) const { throw Error(m_script + ": " + problem); }

const nlohmann::json& ScriptArguments::Find(const char* key) const {
    // The shape is checked when a key is read, not in the constructor, so an array or a bare text
    // is refused only once a script asks for a key.
    if (!m_arguments.is_object()) throw Error(m_script + ": the arguments must be a JSON object");
    const auto it = m_arguments.find(key);
    // Fail never returns, so the iterator below is valid.
    if (it == m_arguments.end()) Fail(key, "is missing");
    return *it;
}

std::string ScriptArguments::Text(const char* key) const {
    const nlohmann::json& value = Find(key);
    if (!value.is_string()) Fail(key, "must be a text");
    std::string text = value.get<std::string>();
    // size() counts bytes, so text outside ASCII reaches the limit with fewer characters.
    if (text.size() > kMaxTextLength) Fail(key, "is too long");
    return text;
}

int32_t ScriptArguments::Int(const char* key) const {
    const nlohmann::json& value = Find(key);
    if (!value.is_number_integer()) Fail(key, "must be a whole number");
    // A parsed number without a minus sign is stored unsigned, and one above the int64 range would
    // wrap if read as signed. Here 2147483647 passes and 2147483648 is too large.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Fail(key, "is too large");
        return static_cast<int32_t>(value.get<uint64_t>());
    }
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
        Fail(key, "is out of range");
    }
    return static_cast<int32_t>(number);
}

bool ScriptArguments::Bool(const char* key) const {
    const nlohmann::json& value = Find(key);
    if (!value.is_boolean()) Fail(key, "must be true or false");
    return value.get<bool>();
}

double ScriptArguments::Number(const char* key) const {
    const nlohmann::json& value = Find(key);
    if (!value.is_number()) Fail(key, "must be a number");
    const double number = value.get<double>();
    // NaN makes every ordered comparison false, so it could pass a range check written as "refuse
    // if below or above".
    if (!std::isfinite(number)) Fail(key, "must be a finite number");
    return number;
}

std::vector<std::string> ScriptArguments::Texts(const char* key, size_t maxCount) const {
    const nlohmann::json& value = Find(key);
    if (!value.is_array()) Fail(key, "must be an array of texts");
    // Checked before the loop, so an overlong list is refused before any entry is copied.
    if (value.size() > maxCount) Fail(key, "has more than " + std::to_string(maxCount) + " entries");
    std::vector<std::string> out;
    for (const auto& entry : value) {
        if (!entry.is_string()) Fail(key, "must be an array of texts");
        if (entry.get_ref<const std::string&>().size() > kMaxTextLength) Fail(key, "holds a text that is too long");
        out.push_back(entry.get<std::string>());
    }
    return out;
}

}  // namespace platform::backend
