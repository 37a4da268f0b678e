#pragma once
// One recorded client call: the operation and its arguments. Tickets and tokens are never part of it.
#include "platform/backend/BackendOperation.h"

#include <nlohmann/json.hpp>

namespace platform::backend {

struct BackendCall {
    BackendOperation Operation = BackendOperation::LoginWithDeviceId;
    nlohmann::json Arguments;  // an object; keys are the request's field names
};

}  // namespace platform::backend
