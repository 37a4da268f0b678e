/*
 * Bridges the platform's reachability service to the game's events. Awake registers a listener,
 * each reported change is logged and sent on, and OnDestroy removes the listener. No status is
 * kept here; the availability query asks the service afresh.
 */
#include "core/InternetConnectivityChecker.h"

#include "core/EventManager.h"
#include "core/ReachabilityStatus.h"
#include "core/events/EventNetworkStatusChange.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"

InternetConnectivityChecker::InternetConnectivityChecker() = default;
InternetConnectivityChecker::~InternetConnectivityChecker() = default;

void InternetConnectivityChecker::Awake() {
    InitSingleton(this, true);
    // A duplicate stops here without a listener; its id stays 0, so OnDestroy returns early.
    if (Instance() != this) return;
    platform::services::IReachability& verifier = platform::services::Services::Reachability();
    _internetReachabilityVerifier = &verifier;
    m_listenerId =
        verifier.AddStatusChangedListener([this](platform::services::ReachabilityStatus status) { NetworkStatusChange(status); });
}

void InternetConnectivityChecker::OnDestroy() {
    // The listener calls back into this object, so it must not outlive it.
    if (m_listenerId == 0) return;
    platform::services::IReachability& verifier = platform::services::Services::Reachability();
    // An id is valid only for the service that issued it, so a replacement never receives it.
    if (&verifier == _internetReachabilityVerifier) verifier.RemoveStatusChangedListener(m_listenerId);
    m_listenerId = 0;
}

bool InternetConnectivityChecker::IsInternetConnectionAvailable() const {
    return platform::services::Services::Reachability().IsNetVerified();
}

void InternetConnectivityChecker::NetworkStatusChange(platform::services::ReachabilityStatus status) {
    engine::Log(std::string("Internet reachability: ") + platform::services::ToString(status));
    // Converts by number, so both ReachabilityStatus enums must keep matching values.
    EventManager::Send(EventNetworkStatusChange::Create(static_cast<ReachabilityStatus>(status)));
}
