#pragma once
// The answer to a cloud-script call.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace platform::backend {

struct CloudScriptResult {
    std::string FunctionName;
    int32_t Revision = 0;
    nlohmann::json FunctionResult;  // null when the script returned nothing
    double ExecutionTimeSeconds = 0.0;
};

}  // namespace platform::backend
