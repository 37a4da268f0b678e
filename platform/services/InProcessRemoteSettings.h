#pragma once
// The in-process remote settings, loaded at creation from a JSON file in the data folder (an
// object of key -> boolean or number). Without the file there are no keys; a malformed file, or
// an entry of another kind, is a logged error and gives no keys (resp. drops the entry).
#include "platform/services/IRemoteSettings.h"

#include <map>
#include <string>
#include <variant>

namespace platform::services {

struct RemoteSettingsSettings {
    std::string fileName = "remote_settings.json";  // in the data folder
};

class InProcessRemoteSettings final : public IRemoteSettings {
public:
    explicit InProcessRemoteSettings(RemoteSettingsSettings settings = {});
    ~InProcessRemoteSettings() override;

    bool HasKey(std::string_view key) const override;
    bool GetBool(std::string_view key, bool defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;

    // Test controls.
    void SetBool(std::string_view key, bool value);
    void SetFloat(std::string_view key, float value);
    void RemoveKey(std::string_view key);

private:
    using Value = std::variant<bool, float>;

    void Load();

    RemoteSettingsSettings m_settings;
    std::map<std::string, Value, std::less<>> m_values;
};

}  // namespace platform::services
