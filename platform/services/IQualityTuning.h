#pragma once
// The quality-tuning service: tuned quality settings per device, performance snapshots, the
// player's override and the target frame rate.
//
// Contract:
// - Init starts the service once with the build version, the default settings record (JSON text)
//   and the settings callback; a second Init is a logged warning and changes nothing.
// - The callback never runs inside Init: it runs on the world's main thread in a later frame with
//   the tuned settings as JSON text (empty when the service has nothing for this device; the
//   caller then keeps its default), whether they are the baseline and the device segment's name.
//   It always comes after Init, also when no server can be reached, and may come again later with
//   new settings.
// - StartSnapshot begins a named performance snapshot, ending a running one first; EndSnapshot ends
//   the running one, if any.
// - SetTargetFrameRate applies the rate to the device at once.
// - Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::services {

class IQualityTuning {
public:
    using SettingsCallback =
        std::function<void(const std::string& settingsJson, bool isBaseline, const std::string& segmentName)>;

    virtual ~IQualityTuning() = default;

    virtual void Init(std::string_view buildVersion, std::string_view defaultSettingsJson, SettingsCallback callback) = 0;
    virtual void StartSnapshot(std::string_view name) = 0;
    virtual void EndSnapshot() = 0;
    virtual void SetPlayerOverride(bool overridden) = 0;
    virtual void SetTargetFrameRate(int32_t framesPerSecond) = 0;
};

}  // namespace platform::services
