/*
 * Runs start-up as a chain in which one step calls the next, partly through service callbacks, so
 * no single method holds the whole sequence. Start waits briefly and tests the connection; a
 * device then passes through the dependency check and the update gate to tuning, while the editor
 * goes straight to tuning. Two flags remember where a lost connection stopped the chain, and
 * OnNetworkStatusChange uses them to resume it. A refused update gate, a missing tuning manager or
 * a missing backend manager ends the chain, and no flag is set to retry it.
 */
#include "boot/AppInitializer.h"

#include "backend/BackendMainMenuManager.h"
#include "core/EventManager.h"
#include "core/InternetConnectivityChecker.h"
#include "core/Ruvelle_Library.h"
#include "menu/InternetProblemUI.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"
#include "services/AnalyticsManager.h"
#include "services/QualityTuningManager.h"

#include <string>
#include <utility>
#include <vector>

using Ruvelle::Analytics::AnalyticsManager;

AppInitializer::AppInitializer() = default;
AppInitializer::~AppInitializer() = default;

void AppInitializer::OnEnable() {
    EventManager::RegisterHandler<EventNetworkStatusChange, &AppInitializer::OnNetworkStatusChange>(this);
}

void AppInitializer::OnDisable() {
    EventManager::UnregisterHandler<EventNetworkStatusChange>(this, &AppInitializer::OnNetworkStatusChange);
}

void AppInitializer::Start() { StartRoutine(LateInitialStart()); }

void AppInitializer::StartInitialBootProcess() { StartRoutine(LateInitialStart()); }

engine::Routine AppInitializer::LateInitialStart() {
    // The coroutine suspends here for half a second while its caller carries on, so the connection
    // test runs after Start has returned.
    co_await engine::WaitForSeconds(0.5f);
    CheckInitialInternetConnection();
}

void AppInitializer::CheckInitialInternetConnection() {
    if (IsInternetConnectionAvailable()) {
        engine::Log("Start-up: internet available");
        if (engine::Device::Current()->isEditor) {
            CheckTuningSettings();
        } else {
            CheckHostedAnalytics();
        }
        return;
    }
    // Marks the first wait point. The next NetVerified event goes straight to CheckHostedAnalytics
    // instead of repeating this test.
    _isInitialInternetConnectionCheckFailed = true;
    engine::Log("Start-up: no internet; waiting for a verified connection");
    ShowInternetProblem();
}

void AppInitializer::CheckHostedAnalytics() {
    engine::Log("Start-up: checking the hosted analytics dependencies");
    // The answer may come after the loading scene has gone, so the lambda holds a reference it can
    // test rather than a bare this.
    const engine::Ref<AppInitializer> self(this);
    platform::services::Services::HostedAnalytics().CheckDependencies([self](platform::services::DependencyStatus status) {
        if (self) self->OnDependencyCheck(status);
    });
}

void AppInitializer::OnDependencyCheck(platform::services::DependencyStatus status) {
    AnalyticsManager* analytics = AnalyticsManager::TryInstance();
    if (!analytics) engine::LogError("Start-up: there is no analytics manager");
    const bool available = status == platform::services::DependencyStatus::Available;
    // Must come before CheckRemoteSettings, which asks the same manager whether hosted analytics
    // is initialised and skips the remote configuration if it is not.
    if (analytics) analytics->SetHostedAnalyticsReady(available);
    if (available) engine::Log("Start-up: hosted analytics ready");
    CheckRemoteSettings();
    if (!available) {
        engine::Log(std::string("Start-up: hosted analytics not used; dependency status ") +
                    platform::services::ToString(status));
    }
}

// Only a false result from the gate stops start-up here. A missing gate script is logged and the
// chain goes on.
void AppInitializer::CheckRemoteSettings() {
    engine::Log("Start-up: applying the force-update gate");
    if (!_remoteSettingsScript) {
        engine::LogError("Start-up: the force-update gate is missing from the scene");
    } else if (!_remoteSettingsScript->CheckInitialRemoteSettings()) {
        engine::Log("Start-up: an update is required; start-up stops here");
        return;
    }
    const AnalyticsManager* analytics = AnalyticsManager::TryInstance();
    // Starts the fetch without waiting for its callback. Tuning begins directly afterwards, so
    // later steps cannot assume that fetched values are active.
    if (analytics && analytics->IsHostedAnalyticsInitialized()) SetRemoteConfigDefaultSettings();
    CheckTuningSettings();
}

void AppInitializer::SetRemoteConfigDefaultSettings() {
    using Keys = Ruvelle::Ruvelle_Library::RemoteConfig;
    engine::Log("Start-up: registering the remote-configuration defaults");
    std::vector<std::pair<std::string, platform::services::ConfigValue>> defaults;
    defaults.emplace_back(Keys::ChurnPredicted, false);
    defaults.emplace_back(Keys::ChurnGift, false);
    defaults.emplace_back(Keys::ChurnMatchMakingAI, false);
    defaults.emplace_back(Keys::AI_Difficulty, int64_t{1});
    defaults.emplace_back(Keys::AI_MatchTime, int64_t{120});
    defaults.emplace_back(Keys::ChurnMatchMakingAITime, int64_t{180});
    defaults.emplace_back(Keys::AI_MatchCount, int64_t{2});
    defaults.emplace_back(Keys::AI_ForceAI, false);
    defaults.emplace_back(Keys::AI_EnemyDamageKDATarget, std::string("5,4,3,2,2"));
    defaults.emplace_back(Keys::AI_FriendDamageKDATarget, std::string("5,4,3,2,2"));
    defaults.emplace_back(Keys::IsAllModesUnlocked, false);
    // Registered before the fetch starts, so the defaults are handed over whether the fetch later
    // succeeds, fails or stays pending.
    platform::services::Services::RemoteConfig().SetDefaults(std::move(defaults));
    FetchRemoteConfigDataAsync();
}

void AppInitializer::FetchRemoteConfigDataAsync() {
    engine::Log("Start-up: fetching the remote configuration");
    platform::services::Services::RemoteConfig().Fetch(&AppInitializer::RemoteConfigFetchComplete);
}

void AppInitializer::RemoteConfigFetchComplete() {
    platform::services::IRemoteConfig& config = platform::services::Services::RemoteConfig();
    switch (config.LastFetchStatus()) {
        case platform::services::FetchStatus::Success:
            // Fetched values are activated only on success; after a failed or pending fetch this
            // method does nothing but log.
            config.Activate();
            engine::Log("Remote configuration fetched and activated");
            break;
        case platform::services::FetchStatus::Failure:
            engine::Log(std::string("Remote configuration fetch failed: ") +
                        platform::services::ToString(config.LastFetchFailureReason()));
            break;
        case platform::services::FetchStatus::Pending:
            engine::Log("Remote configuration fetch still pending");
            break;
    }
}

void AppInitializer::CheckTuningSettings() {
    QualityTuningManager* tuning = QualityTuningManager::TryInstance();
    if (!tuning) {
        engine::LogError("Start-up: there is no quality tuning manager; start-up cannot go on");
        return;
    }
    engine::Log("Start-up: starting quality tuning");
    const engine::Ref<AppInitializer> self(this);
    tuning->InitTuningSettings([self] {
        if (self) self->OnTuningSettingsInitialized();
    });
}

void AppInitializer::OnTuningSettingsInitialized() {
    // The connection is tested again because it can drop while tuning runs. With the flag set, the
    // next NetVerified event re-enters this method, so tuning itself is not repeated.
    if (!IsInternetConnectionAvailable()) {
        _backendCheckPoint = true;
        engine::Log("Start-up: no internet; the backend hand-over waits for a verified connection");
        ShowInternetProblem();
        return;
    }
    BackendMainMenuManager* backend = BackendMainMenuManager::Instance();
    if (!backend) {
        engine::LogError("Start-up: there is no backend main-menu manager to hand over to");
        return;
    }
    engine::Log("Start-up: handing over to the backend launch sequence");
    backend->StartReceivingData();
}

void AppInitializer::OnNetworkStatusChange(EventNetworkStatusChange& message) {
    if (message.Status() != ReachabilityStatus::NetVerified) return;
    if (_isInitialInternetConnectionCheckFailed) {
        _isInitialInternetConnectionCheckFailed = false;
        CheckHostedAnalytics();
    }
    if (_backendCheckPoint) {
        // Cleared before the call because OnTuningSettingsInitialized may set it again. If the
        // event arrives while the checker still reports no connection, the flag goes true, false,
        // then true, and the next verified event tries once more. Clearing it afterwards would
        // lose that second wait.
        _backendCheckPoint = false;
        OnTuningSettingsInitialized();
    }
}

bool AppInitializer::IsInternetConnectionAvailable() {
    const InternetConnectivityChecker* checker = InternetConnectivityChecker::TryInstance();
    // A missing checker counts as offline, which sends the caller to the overlay and a wait point.
    return checker && checker->IsInternetConnectionAvailable();
}

void AppInitializer::ShowInternetProblem() {
    if (InternetProblemUI* overlay = InternetProblemUI::TryInstance()) {
        overlay->ActivateCanvas();
    } else {
        engine::LogError("Start-up: there is no no-internet overlay to show");
    }
}
