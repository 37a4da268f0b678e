#pragma once
// The internet-reachability verifier.
//
// Contract:
// - Status() is the status the last completed verification found; it changes only when a
//   verification completes, which is always in a later frame than the call or event that started it.
// - Listeners are told each change, with the new status, on the world's main thread during a frame,
//   in registration order; a verification that finds the status unchanged tells nobody. Adding a
//   listener reports nothing by itself: read Status() for the present value.
// - Main thread only.
#include "platform/services/ReachabilityStatus.h"

#include <functional>

namespace platform::services {

class IReachability {
public:
    using StatusChanged = std::function<void(ReachabilityStatus status)>;

    virtual ~IReachability() = default;

    virtual ReachabilityStatus Status() const = 0;
    // True exactly when Status() is NetVerified.
    bool IsNetVerified() const { return Status() == ReachabilityStatus::NetVerified; }

    // Returns the id that removes the listener; an empty listener is ignored and gets 0.
    virtual int AddStatusChangedListener(StatusChanged listener) = 0;
    virtual void RemoveStatusChangedListener(int id) = 0;
};

}  // namespace platform::services
