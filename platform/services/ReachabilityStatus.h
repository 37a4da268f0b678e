#pragma once
// What the internet-reachability verifier found. Only NetVerified means the internet is reachable.
#include <cstdint>

namespace platform::services {

enum class ReachabilityStatus : int32_t {
    Offline = 0,              // no network
    PendingVerification = 1,  // a network, not yet verified
    Error = 2,                // verification failed
    Mismatch = 3,             // a network whose answer was not the expected one (a captive portal)
    NetVerified = 4,          // the internet answered as expected
};

// The enumerator's name; "Unknown" for a number outside the list.
inline const char* ToString(ReachabilityStatus status) {
    switch (status) {
        case ReachabilityStatus::Offline: return "Offline";
        case ReachabilityStatus::PendingVerification: return "PendingVerification";
        case ReachabilityStatus::Error: return "Error";
        case ReachabilityStatus::Mismatch: return "Mismatch";
        case ReachabilityStatus::NetVerified: return "NetVerified";
    }
    return "Unknown";
}

}  // namespace platform::services
