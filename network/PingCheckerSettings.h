#pragma once
// The ping watch's tuning, shared by the watch and its icon on the match screen: when a sample
// counts as bad, how often one is taken, how many bad ones in a row warn and how many warned
// checks ask for the disconnection, and the icon's colours and blink. Every value is authored.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec4.hpp>

#include "core/JsonHelper.h"

class PingCheckerSettings {
public:
    static constexpr const char* kAssetPath = "network/PingCheckerSettings.json";
    // Beyond this many samples in the ring an authored count is a typo.
    static constexpr int32_t kMaxCollectPingCount = 600;

    int32_t PingLimit() const { return _pingLimit; }
    int32_t CheckInterval() const { return _checkInterval; }
    int32_t CollectPingCount() const { return _collectPingCount; }
    int32_t WarnFor() const { return _warnFor; }
    float DisconnectIn() const { return _disconnectIn; }
    float MinAlpha() const { return _minAlpha; }
    const glm::vec4& WarningColor() const { return _warningColor; }
    float BlinkTime() const { return _blinkTime; }
    const glm::vec4& DisconnectColor() const { return _disconnectColor; }

    // Reads and checks the asset. Throws std::runtime_error naming the file and the field.
    static std::shared_ptr<PingCheckerSettings> Load();
    // The first field out of its range, named with the problem; none when every one is in range.
    std::optional<std::string> CheckValues() const;

    int32_t _pingLimit = 0;  // ms
    int32_t _checkInterval = 0;  // s
    int32_t _collectPingCount = 0;
    int32_t _warnFor = 0;
    float _disconnectIn = 0.0f;  // s
    float _minAlpha = 0.0f;
    glm::vec4 _warningColor{0.0f};
    float _blinkTime = 0.0f;  // s
    glm::vec4 _disconnectColor{0.0f};

    static auto JsonFields() {
        using S = PingCheckerSettings;
        return JsonHelper::Fields(JsonHelper::Field("_pingLimit", &S::_pingLimit),
                                  JsonHelper::Field("_checkInterval", &S::_checkInterval),
                                  JsonHelper::Field("_collectPingCount", &S::_collectPingCount),
                                  JsonHelper::Field("_warnFor", &S::_warnFor),
                                  JsonHelper::Field("_disconnectIn", &S::_disconnectIn),
                                  JsonHelper::Field("_minAlpha", &S::_minAlpha),
                                  JsonHelper::Field("_warningColor", &S::_warningColor),
                                  JsonHelper::Field("_blinkTime", &S::_blinkTime),
                                  JsonHelper::Field("_disconnectColor", &S::_disconnectColor));
    }
};
