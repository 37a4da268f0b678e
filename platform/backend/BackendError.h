#pragma once
// What the backend answers instead of a result: its error code, the message text and the
// surroundings a hosted backend reports with it (details, response status, the operation's endpoint).
#include "platform/backend/BackendErrorCode.h"

#include <cstdint>
#include <string>
#include <utility>

namespace platform::backend {

struct BackendError {
    BackendErrorCode Code = BackendErrorCode::InternalServerError;
    std::string Message;
    std::string Details;   // extra explanation; often empty
    std::string Endpoint;  // the operation that failed, e.g. "LoginWithDeviceId"; set by the client

    BackendError() = default;
    BackendError(BackendErrorCode code, std::string message, std::string details = {})
        : Code(code), Message(std::move(message)), Details(std::move(details)) {}

    const char* CodeName() const { return ToString(Code); }
    int32_t HttpStatus() const { return HttpStatusOf(Code); }
    const char* HttpStatusText() const { return HttpStatusTextOf(HttpStatus()); }
    // One text with everything above, for logs: "<endpoint>: <message> (<code name> <code>, <status>)[ - details]".
    std::string Report() const;
};

}  // namespace platform::backend
