/*
 * Decides whether start-up may go on or an update must come first. CheckInitialRemoteSettings lets
 * remote values replace the scene's on Android, asks ForceUpdateVersion for a verdict and shows a
 * panel according to it and the system language. Versions are compared as lists of numbers, which
 * ReadDottedVersion makes and CompareVersions orders. The two page-opening methods share Open,
 * which logs a warning when no address is set.
 */
#include "core/RemoteSettingsScript.h"

#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr const char* kForceToUpdateBool = "forceToUpdateBool";
constexpr const char* kForceToUpdateVersion = "forceToUpdateVersion";

// The float's shortest decimal text, so 5.6f reads as the version "5.6".
std::string VersionText(float version) {
    if (!std::isfinite(version)) return {};
    char buffer[64];
    // Fixed notation keeps out exponents such as "1e+20", which ReadDottedVersion would reject.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

}  // namespace

RemoteSettingsScript::RemoteSettingsScript() = default;
RemoteSettingsScript::~RemoteSettingsScript() = default;

bool RemoteSettingsScript::CheckInitialRemoteSettings() {
    if (engine::Device::Current()->platform == engine::RuntimePlatform::Android) {
        const platform::services::IRemoteSettings& remote = platform::services::Services::RemoteSettings();
        // A missing key leaves the scene's value in force.
        if (remote.HasKey(kForceToUpdateBool)) forceToUpdate = remote.GetBool(kForceToUpdateBool, forceToUpdate);
        if (remote.HasKey(kForceToUpdateVersion)) updateVersion = remote.GetFloat(kForceToUpdateVersion, updateVersion);
    }
    const bool demanded = ForceUpdateVersion();
    const bool chinese = IsChinese();
    const bool forced = demanded && !chinese;
    // Set in both cases, so a panel left visible in the scene is hidden when nothing is forced;
    // the alternative panel is only ever shown here.
    if (_forceUpdatePanel) _forceUpdatePanel->SetActive(forced);
    if (demanded && chinese && _forceAsianGuy) _forceAsianGuy->SetActive(true);
    return !forced;
}

bool RemoteSettingsScript::ForceUpdateVersion() const {
    if (!forceToUpdate) return false;
    const std::string& appVersion = engine::Device::Current()->appVersion;
    const std::optional<std::vector<uint32_t>> current = ReadDottedVersion(appVersion);
    if (!current) {
        engine::LogError("Force update: the application version \"" + appVersion +
                         "\" is not a dotted version; no update is demanded");
        return false;
    }
    // A whole number has no decimal point: 5.0f becomes "5" and then {5}, which CompareVersions
    // treats like 5.0.
    const std::string requiredText = VersionText(updateVersion);
    const std::optional<std::vector<uint32_t>> required = ReadDottedVersion(requiredText);
    if (!required) {
        engine::LogError("Force update: the required version " + std::to_string(updateVersion) +
                         " is not a version; no update is demanded");
        return false;
    }
    // An equal version needs no update. Against 5.6, version 5.5.9 gives -1 and must update, while
    // 5.6.1 gives 1 and passes.
    return CompareVersions(*current, *required) < 0;
}

bool RemoteSettingsScript::IsChinese() const {
    const engine::SystemLanguage language = engine::Device::Current()->systemLanguage;
    return language == engine::SystemLanguage::Chinese || language == engine::SystemLanguage::ChineseSimplified ||
           language == engine::SystemLanguage::ChineseTraditional;
}

void RemoteSettingsScript::Click_GoPlayStoreOrItune() { Open(_storePageUrl, "store page"); }

void RemoteSettingsScript::OpenAlternativeDownloadPage() {
    Open(_alternativeDownloadPageUrl, "alternative download page");
}

void RemoteSettingsScript::Open(const std::string& url, const char* what) {
    if (url.empty()) {
        engine::LogWarning(std::string("Force update: no ") + what + " address is set");
        return;
    }
    engine::Device::Current()->OpenURL(url);
}

std::optional<std::vector<uint32_t>> RemoteSettingsScript::ReadDottedVersion(std::string_view text) {
    constexpr size_t kMaxParts = 8;
    std::vector<uint32_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Nine digits reach at most 999999999, which fits uint32_t, so the conversion cannot
        // overflow. The empty-part test rejects "", "5." and "5..1", and a ninth part is refused.
        if (part.empty() || part.size() > 9 || parts.size() == kMaxParts) return std::nullopt;
        uint32_t value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first non-digit without an error, so the end check is what
        // rejects a part such as "1b".
        if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        parts.push_back(value);
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

int RemoteSettingsScript::CompareVersions(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        // Padding with 0 makes {5, 6} and {5, 6, 0} equal, and puts {5, 6} below {5, 6, 1}.
        const uint32_t left = i < a.size() ? a[i] : 0;
        const uint32_t right = i < b.size() ? b[i] : 0;
        if (left != right) return left < right ? -1 : 1;
    }
    return 0;
}
