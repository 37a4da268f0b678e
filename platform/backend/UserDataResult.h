#pragma once
// The answer to a user-data read.
#include "platform/backend/UserDataRecord.h"

#include <cstdint>
#include <map>
#include <string>

namespace platform::backend {

struct UserDataResult {
    std::map<std::string, UserDataRecord> Data;
    uint32_t DataVersion = 0;  // counts the player's user-data writes
};

}  // namespace platform::backend
