#pragma once
// Login with a device identifier; creates the account when asked and none is linked to the device.
#include <nlohmann/json.hpp>

#include <string>

namespace platform::backend {

struct DeviceLoginRequest {
    std::string DeviceId;
    std::string DeviceModel;
    std::string OS;
    bool CreateAccount = false;
    std::string TitleId;

    nlohmann::json ToJson() const {
        return {{"DeviceId", DeviceId}, {"DeviceModel", DeviceModel}, {"OS", OS},
                {"CreateAccount", CreateAccount}, {"TitleId", TitleId}};
    }
};

}  // namespace platform::backend
