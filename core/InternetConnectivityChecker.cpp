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
    if (Instance() != this) return;
    services::IReachability& verifier = services::Services::Reachability();
    _internetReachabilityVerifier = &verifier;
    m_listenerId =
        verifier.AddStatusChangedListener([this](services::ReachabilityStatus status) { NetworkStatusChange(status); });
}

void InternetConnectivityChecker::OnDestroy() {
    // The listener calls back into this object, so it must not outlive it.
    if (m_listenerId == 0) return;
    services::IReachability& verifier = services::Services::Reachability();
    if (&verifier == _internetReachabilityVerifier) verifier.RemoveStatusChangedListener(m_listenerId);
    m_listenerId = 0;
}

bool InternetConnectivityChecker::IsInternetConnectionAvailable() const {
    return services::Services::Reachability().IsNetVerified();
}

void InternetConnectivityChecker::NetworkStatusChange(services::ReachabilityStatus status) {
    engine::Log(std::string("Internet reachability: ") + services::ToString(status));
    EventManager::Send(EventNetworkStatusChange::Create(static_cast<ReachabilityStatus>(status)));
}
