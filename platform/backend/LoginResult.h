#pragma once
// The answer to a login. The ticket identifies the player in every later call; it is a secret.
#include <string>

namespace platform::backend {

struct LoginResult {
    std::string PlayerId;  // the backend id: 16 hex characters
    std::string SessionTicket;
    bool NewlyCreated = false;
    std::string DisplayName;  // the account's display name; empty while it has none
};

}  // namespace platform::backend
