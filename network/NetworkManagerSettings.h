#pragma once
// The session's settings asset: the avatar template and how often the local round trip is sent.
// The scene hands the session its copy; only PingSendInterval is read in play.
#include "core/JsonHelper.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NetworkManagerSettings {
public:
    static constexpr const char* kTypeName = "NetworkManagerSettings";
    static constexpr int32_t kDefaultPingSendInterval = 10;

    // The avatar template's prefab name.
    const std::string& PlayerTemplateObject() const { return _playerTemplate; }

    std::string _playerTemplate;
    // Seconds between two broadcasts of the local round trip; a value below 1 is read as 1.
    int32_t PingSendInterval = kDefaultPingSendInterval;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("PlayerTemplate", &NetworkManagerSettings::_playerTemplate),
                                  JsonHelper::Field("PingSendInterval", &NetworkManagerSettings::PingSendInterval));
    }
};
