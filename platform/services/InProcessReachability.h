#pragma once
// The in-process reachability verifier: a simulated network that tests (and the settings) choose.
//
// At construction the status is the settings' initial status and a first verification starts; it
// completes in a later frame with the network's status. SetNetworkStatus changes the network and
// starts another verification; each verification reports the network as it is when it completes,
// so several changes before the next frame are reported as the last one.
#include "platform/services/AnswerQueue.h"
#include "platform/services/IReachability.h"
#include "platform/services/ListenerList.h"

namespace platform::services {

struct ReachabilitySettings {
    ReachabilityStatus initialStatus = ReachabilityStatus::PendingVerification;
    ReachabilityStatus networkStatus = ReachabilityStatus::NetVerified;  // what verification finds
};

class InProcessReachability final : public IReachability {
public:
    explicit InProcessReachability(ReachabilitySettings settings = {});
    ~InProcessReachability() override;

    ReachabilityStatus Status() const override { return m_status; }
    int AddStatusChangedListener(StatusChanged listener) override;
    void RemoveStatusChangedListener(int id) override;

    // Test control: the network now gives `status`; a verification reports it in a later frame.
    void SetNetworkStatus(ReachabilityStatus status);
    ReachabilityStatus NetworkStatus() const { return m_networkStatus; }
    size_t ListenerCount() const { return m_listeners.Count(); }

private:
    void StartVerification();
    void CompleteVerification();

    ReachabilityStatus m_status;
    ReachabilityStatus m_networkStatus;
    bool m_verifying = false;
    ListenerList<ReachabilityStatus> m_listeners;
    AnswerQueue m_answers;  // last, so answers are dropped before the state above goes
};

}  // namespace platform::services
