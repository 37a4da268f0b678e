#pragma once
// One user-data value as the backend holds it.
#include "platform/backend/UserDataPermission.h"

#include <chrono>
#include <string>

namespace platform::backend {

struct UserDataRecord {
    std::string Value;
    std::chrono::system_clock::time_point LastUpdated;
    UserDataPermission Permission = UserDataPermission::Private;
};

}  // namespace platform::backend
