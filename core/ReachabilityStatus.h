#pragma once
// Status of the internet-reachability verifier; only NetVerified counts as internet available.
#include <cstdint>

enum class ReachabilityStatus : int32_t {
    Offline = 0,
    PendingVerification = 1,
    Error = 2,
    Mismatch = 3,
    NetVerified = 4,
};
