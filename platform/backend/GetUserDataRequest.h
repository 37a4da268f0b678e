#pragma once
// Reads user data: the caller's own (every key), or another player's public keys only.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace platform::backend {

struct GetUserDataRequest {
    std::string PlayerId;           // empty: the caller
    std::vector<std::string> Keys;  // empty: every key

    nlohmann::json ToJson() const { return {{"PlayerId", PlayerId}, {"Keys", Keys}}; }
};

}  // namespace platform::backend
