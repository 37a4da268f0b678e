#pragma once
// Drives start-up in the loading scene: internet check, hosted analytics dependency check, the
// force-update gate, remote-configuration defaults and fetch, quality tuning, and the hand-over to
// the backend launch sequence. Without internet it shows the no-internet overlay and resumes on the
// next verified reachability, at one of two points: before the analytics check or before the
// hand-over.
#include "core/RemoteSettingsScript.h"
#include "core/events/EventNetworkStatusChange.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/services/IHostedAnalytics.h"

class AppInitializer : public engine::Script {
public:
    AppInitializer();
    ~AppInitializer() override;

    engine::Ref<RemoteSettingsScript> _remoteSettingsScript;  // set in the scene

    void Start() override;
    // Starts the sequence again from its first wait.
    void StartInitialBootProcess();

    void CheckInitialInternetConnection();
    void CheckHostedAnalytics();
    void CheckRemoteSettings();
    void SetRemoteConfigDefaultSettings();
    void FetchRemoteConfigDataAsync();
    // Needs nothing of the initialiser, so a fetch that ends after the loading scene still counts.
    static void RemoteConfigFetchComplete();
    void CheckTuningSettings();
    void OnTuningSettingsInitialized();
    void OnNetworkStatusChange(EventNetworkStatusChange& message);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine LateInitialStart();
    void OnDependencyCheck(platform::services::DependencyStatus status);
    static bool IsInternetConnectionAvailable();
    static void ShowInternetProblem();

    bool _isInitialInternetConnectionCheckFailed = false;
    bool _backendCheckPoint = false;
};
