#pragma once
// The engine's remote settings: values by key, read at start.
//
// Contract:
// - The values are in place when the service is created; reading never waits.
// - A missing key, or a key of the other type, reads the caller's default (the second case is a
//   logged warning).
// - Main thread only.
#include <string_view>

namespace platform::services {

class IRemoteSettings {
public:
    virtual ~IRemoteSettings() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
};

}  // namespace platform::services
