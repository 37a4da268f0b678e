#pragma once
// The game backend's error codes. The numbers are the backend's own and travel to the game unchanged
// (the game compares some of them, e.g. the display-name and device-link codes).
#include <cstdint>

namespace platform::backend {

enum class BackendErrorCode : int32_t {
    InvalidParams = 1000,
    AccountNotFound = 1001,
    InvalidTitleId = 1004,
    UsernameNotAvailable = 1009,
    NameNotAvailable = 1058,
    InsufficientFunds = 1059,
    ItemNotFound = 1060,
    NotAuthenticated = 1074,
    RequestIdConflict = 1080,
    DeviceNotLinked = 1117,
    LinkedDeviceAlreadyClaimed = 1118,
    DeviceAlreadyLinked = 1119,
    InvalidPartnerResponse = 1193,
    ProfaneDisplayName = 1234,
    NotAvailable = 1400,
    InternalServerError = 1500,
};

// The code's name ("NameNotAvailable"); "Unknown" for a number outside the list.
const char* ToString(BackendErrorCode code);

// The HTTP-style status a hosted backend answers with for the code (400, 401, 404, 409, 500, 503).
int32_t HttpStatusOf(BackendErrorCode code);
const char* HttpStatusTextOf(int32_t status);

}  // namespace platform::backend
