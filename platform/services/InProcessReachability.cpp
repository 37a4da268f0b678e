/*
 * Simulates checking a network: m_networkStatus is what the network gives, m_status what was last
 * verified, and a queued verification copies the first to the second. Listeners hear about changes
 * only.
 */
#include "platform/services/InProcessReachability.h"

#include <utility>

namespace platform::services {

InProcessReachability::InProcessReachability(ReachabilitySettings settings)
    : m_status(settings.initialStatus), m_networkStatus(settings.networkStatus) {
    StartVerification();
}

InProcessReachability::~InProcessReachability() = default;

int InProcessReachability::AddStatusChangedListener(StatusChanged listener) {
    return m_listeners.Add(std::move(listener));
}

void InProcessReachability::RemoveStatusChangedListener(int id) { m_listeners.Remove(id); }

void InProcessReachability::SetNetworkStatus(ReachabilityStatus status) {
    m_networkStatus = status;
    StartVerification();
}

void InProcessReachability::StartVerification() {
    if (m_verifying) return;  // the one under way reads the network when it completes
    m_verifying = true;
    m_answers.Post([this] { CompleteVerification(); });
}

void InProcessReachability::CompleteVerification() {
    // Cleared before the listeners run, so one that calls SetNetworkStatus starts a new
    // verification instead of being ignored as already under way.
    m_verifying = false;
    if (m_status == m_networkStatus) return;
    m_status = m_networkStatus;
    m_listeners.Invoke(m_status);  // last: a listener may replace this verifier
}

}  // namespace platform::services
