#pragma once
// The persistent manager that turns the reachability verifier's status changes into
// EventNetworkStatusChange messages and answers whether the internet is available.
#include "core/SingletonComponent.h"
#include "platform/services/IReachability.h"

class InternetConnectivityChecker : public SingletonComponent<InternetConnectivityChecker> {
public:
    InternetConnectivityChecker();
    ~InternetConnectivityChecker() override;

    // True exactly when the verifier's current status is NetVerified.
    bool IsInternetConnectionAvailable() const;
    // Sends EventNetworkStatusChange for every change the verifier reports.
    void NetworkStatusChange(platform::services::ReachabilityStatus status);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The verifier listened to; compared only, since a test may replace the service.
    const platform::services::IReachability* _internetReachabilityVerifier = nullptr;
    int m_listenerId = 0;
};
