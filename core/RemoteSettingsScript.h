#pragma once
// The force-update gate of the loading scene. On Android the engine's remote settings may demand
// an update for versions below a given one; a demanded update shows the blocking update screen,
// or, for a Chinese system language, the screen with the alternative download page (start-up then
// goes on).
#include "core/JsonHelper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RemoteSettingsScript : public engine::Script {
public:
    RemoteSettingsScript();
    ~RemoteSettingsScript() override;

    // Scene values.
    engine::Ref<engine::GameObject> _forceUpdatePanel;
    engine::Ref<engine::GameObject> _forceAsianGuy;
    bool forceToUpdate = false;
    float updateVersion = 0.0f;  // versions below this one must update
    std::string bundleId;
    std::string _storePageUrl;
    std::string _alternativeDownloadPageUrl;

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Field("forceToUpdate", &RemoteSettingsScript::forceToUpdate),
            JsonHelper::Field("updateVersion", &RemoteSettingsScript::updateVersion),
            JsonHelper::Field("bundleId", &RemoteSettingsScript::bundleId),
            JsonHelper::Field("_storePageUrl", &RemoteSettingsScript::_storePageUrl),
            JsonHelper::Field("_alternativeDownloadPageUrl", &RemoteSettingsScript::_alternativeDownloadPageUrl));
    }

    // The gate: true when start-up may go on.
    bool CheckInitialRemoteSettings();
    // Whether an update is demanded: the application's version, read as a dotted version, is below
    // updateVersion. A version that cannot be read demands nothing and is logged.
    bool ForceUpdateVersion() const;
    bool IsChinese() const;
    void Click_GoPlayStoreOrItune();
    void OpenAlternativeDownloadPage();

    // "5.5.1" as {5, 5, 1}; none for anything but dot-separated decimal numbers.
    static std::optional<std::vector<uint32_t>> ReadDottedVersion(std::string_view text);
    // Negative, zero or positive as a is below, equal to or above b; missing parts count as 0.
    static int CompareVersions(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

private:
    static void Open(const std::string& url, const char* what);
};
