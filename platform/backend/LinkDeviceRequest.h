#pragma once
// Links a device identifier to the caller's account.
#include <nlohmann/json.hpp>

#include <string>

namespace platform::backend {

struct LinkDeviceRequest {
    std::string DeviceId;
    std::string DeviceModel;
    std::string OS;
    bool ForceLink = false;  // take the device over from another account
    std::string RequestId;   // optional: a repeat with the same id is answered from the first result

    nlohmann::json ToJson() const {
        return {{"DeviceId", DeviceId}, {"DeviceModel", DeviceModel}, {"OS", OS},
                {"ForceLink", ForceLink}, {"RequestId", RequestId}};
    }
};

}  // namespace platform::backend
