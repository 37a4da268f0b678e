#pragma once
// Writes and removes keys of the caller's user data in one step.
#include "platform/backend/UserDataPermission.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

struct UpdateUserDataRequest {
    std::map<std::string, std::string> Data;
    std::vector<std::string> KeysToRemove;
    std::optional<UserDataPermission> Permission;  // for the written keys; none: Private
    std::string RequestId;                          // optional, see LinkDeviceRequest

    nlohmann::json ToJson() const {
        return {{"Data", Data},
                {"KeysToRemove", KeysToRemove},
                {"Permission", Permission ? nlohmann::json(ToString(*Permission)) : nlohmann::json()},
                {"RequestId", RequestId}};
    }
};

}  // namespace platform::backend
