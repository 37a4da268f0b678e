/*
 * Reads a JSON object of booleans and numbers into a map once, at construction, and answers typed
 * lookups from that map. Numbers are narrowed to float while loading, so a stored value is either
 * a bool or a float and the getters only check which. A lookup does not convert between the two: a
 * missing key gives the caller's default silently, a key of the other kind gives it with a
 * warning. The setters and RemoveKey change the map alone, not the file.
 */
#include "platform/services/InProcessRemoteSettings.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace platform::services {

InProcessRemoteSettings::InProcessRemoteSettings(RemoteSettingsSettings settings) : m_settings(std::move(settings)) {
    Load();
}

InProcessRemoteSettings::~InProcessRemoteSettings() = default;

void InProcessRemoteSettings::Load() {
    engine::DataFiles* files = engine::DataFiles::Current();
    if (!files->Exists(m_settings.fileName)) return;
    const std::optional<std::string> text = files->ReadAll(m_settings.fileName);
    if (!text) return;  // the read error is logged by DataFiles
    // With exceptions off, malformed text comes back as a discarded value, so one check covers
    // both bad syntax and a top-level array or scalar.
    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        engine::LogError("Remote settings: '" + m_settings.fileName +
                         "' is not a JSON object of key to value; no settings are loaded");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_boolean()) {
            m_values.insert_or_assign(key, value.get<bool>());
            continue;
        }
        if (value.is_number()) {
            const double number = value.get<double>();
            // The range is checked before narrowing because converting a double beyond float range
            // is undefined. 1e39 exceeds the float maximum of about 3.4e38, so it falls through to
            // the error below.
            if (std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max()) {
                m_values.insert_or_assign(key, static_cast<float>(number));
                continue;
            }
        }
        engine::LogError("Remote settings: '" + m_settings.fileName + "' entry '" + key +
                         "' is not a boolean or a number in float range; it is dropped");
    }
}

bool InProcessRemoteSettings::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

bool InProcessRemoteSettings::GetBool(std::string_view key, bool defaultValue) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const bool* value = std::get_if<bool>(&it->second)) return *value;
    engine::LogWarning("Remote settings: '" + std::string(key) + "' is a number, not a boolean");
    return defaultValue;
}

float InProcessRemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const float* value = std::get_if<float>(&it->second)) return *value;
    engine::LogWarning("Remote settings: '" + std::string(key) + "' is a boolean, not a number");
    return defaultValue;
}

// Replaces the kind along with the value: after SetBool on a key that held 1.5, GetFloat on it
// returns its default.
void InProcessRemoteSettings::SetBool(std::string_view key, bool value) { m_values.insert_or_assign(std::string(key), value); }

void InProcessRemoteSettings::SetFloat(std::string_view key, float value) {
    m_values.insert_or_assign(std::string(key), value);
}

void InProcessRemoteSettings::RemoveKey(std::string_view key) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
}

}  // namespace platform::services
