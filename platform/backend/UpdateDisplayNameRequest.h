#pragma once
// Changes the caller's display name (unique over the backend, compared without letter case).
#include <nlohmann/json.hpp>

#include <string>

namespace platform::backend {

struct UpdateDisplayNameRequest {
    std::string DisplayName;
    std::string RequestId;  // optional, see LinkDeviceRequest

    nlohmann::json ToJson() const { return {{"DisplayName", DisplayName}, {"RequestId", RequestId}}; }
};

}  // namespace platform::backend
