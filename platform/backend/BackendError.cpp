/*
 * Builds the one-line log text of an error, for example "PurchaseItem: Too little
 * (InsufficientFunds 1059, 400)".
 */
#include "platform/backend/BackendError.h"

namespace platform::backend {

std::string BackendError::Report() const {
    // An error the client has not labelled still gets a prefix.
    std::string out = Endpoint.empty() ? std::string("Backend") : Endpoint;
    out += ": ";
    out += Message;
    out += " (";
    out += CodeName();
    out += ' ';
    out += std::to_string(static_cast<int32_t>(Code));
    out += ", ";
    out += std::to_string(HttpStatus());
    out += ')';
    if (!Details.empty()) {
        out += " - ";
        out += Details;
    }
    return out;
}

}  // namespace platform::backend
