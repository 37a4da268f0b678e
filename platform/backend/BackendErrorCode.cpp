/*
 * Translates error codes for people and for HTTP-style reporting through fixed switch tables with
 * no shared state. A code maps to its name directly, and to a status text in two steps: code to
 * status, then status to text. For example, 1058 has no status case of its own, so it becomes 400
 * and then "BadRequest".
 */
#include "platform/backend/BackendErrorCode.h"

namespace platform::backend {

const char* ToString(BackendErrorCode code) {
    switch (code) {
        case BackendErrorCode::InvalidParams: return "InvalidParams";
        case BackendErrorCode::AccountNotFound: return "AccountNotFound";
        case BackendErrorCode::InvalidTitleId: return "InvalidTitleId";
        case BackendErrorCode::UsernameNotAvailable: return "UsernameNotAvailable";
        case BackendErrorCode::NameNotAvailable: return "NameNotAvailable";
        case BackendErrorCode::InsufficientFunds: return "InsufficientFunds";
        case BackendErrorCode::ItemNotFound: return "ItemNotFound";
        case BackendErrorCode::NotAuthenticated: return "NotAuthenticated";
        case BackendErrorCode::RequestIdConflict: return "RequestIdConflict";
        case BackendErrorCode::DeviceNotLinked: return "DeviceNotLinked";
        case BackendErrorCode::LinkedDeviceAlreadyClaimed: return "LinkedDeviceAlreadyClaimed";
        case BackendErrorCode::DeviceAlreadyLinked: return "DeviceAlreadyLinked";
        case BackendErrorCode::InvalidPartnerResponse: return "InvalidPartnerResponse";
        case BackendErrorCode::ProfaneDisplayName: return "ProfaneDisplayName";
        case BackendErrorCode::NotAvailable: return "NotAvailable";
        case BackendErrorCode::InternalServerError: return "InternalServerError";
    }
    // The enum has a fixed int32 base, so a cast can carry a number with no enumerator; such a
    // number ends here.
    return "Unknown";
}

int32_t HttpStatusOf(BackendErrorCode code) {
    switch (code) {
        case BackendErrorCode::NotAuthenticated: return 401;
        case BackendErrorCode::AccountNotFound:
        case BackendErrorCode::ItemNotFound:
        case BackendErrorCode::DeviceNotLinked: return 404;
        case BackendErrorCode::RequestIdConflict: return 409;
        case BackendErrorCode::NotAvailable: return 503;
        case BackendErrorCode::InternalServerError: return 500;
        // Codes without a case above count as a bad request, and so do unlisted numbers: 9999 is
        // named "Unknown" but still gets 400. A new code that is not the caller's mistake needs
        // its own case.
        default: return 400;
    }
}

const char* HttpStatusTextOf(int32_t status) {
    switch (status) {
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 404: return "NotFound";
        case 409: return "Conflict";
        case 500: return "InternalServerError";
        case 503: return "ServiceUnavailable";
        // HttpStatusOf returns only the six statuses above, so this is reached only by a status
        // from elsewhere.
        default: return "Unknown";
    }
}

}  // namespace platform::backend
