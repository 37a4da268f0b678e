#pragma once
// Runs the backend side of the launch after start-up: the device login, then the launch data
// sequence (catalog, title data, reward tables, the local player's data, server time) that ends
// in EventGameReadyToStart. Every step has a fixed answer to failure: retry, retry after a pause,
// or go on with built-in defaults. Lives in the loading scene and survives every scene load.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"

class RewardData;

class BackendMainMenuManager : public engine::Script {
public:
    using LoginAction = std::function<void()>;

    static constexpr float kLocalPlayerDataRetryDelay = 3.0f;

    BackendMainMenuManager();
    ~BackendMainMenuManager() override;

    // The manager set when it was created; nullptr before and after.
    static BackendMainMenuManager* Instance() { return s_instance().Get(); }

    // For the screens: the social login's outcomes.
    LoginAction ResultSocialLogin;
    LoginAction ResultSocialLogout;
    LoginAction ErrorSocialLogin;

    // Start-up hands over here once the internet is available: fills the login manager's slots
    // and starts the login. Only the first call of a run starts the launch.
    void StartReceivingData();
    // The login is done (or the catalog failed): the launch requests go out again.
    void OnResultLoginBackendWithDeviceId();
    void RequestLaunchData();
    // Refreshes the local player's data; an error tries again after 3 s, without limit.
    void RequestLocalPlayerDataForReconnect();

protected:
    void Awake() override;

private:
    void OnNewCreatedPlayer();
    void OnResultCatalog(int32_t weaponCount);
    void OnErrorCatalog(const std::string& error);
    void OnResultBackendTitleData(const std::map<std::string, std::string>& titleData);
    void OnResultRewardData(const RewardData& rewards);
    void OnErrorRewardData(const std::string& error);
    void RequestLocalPlayerData();
    void OnResultLocalPlayerData();
    void OnErrorLocalPlayerData(const std::string& error);
    void RequestServerTime();
    void OnErrorServerTime(const std::string& error);
    engine::Routine TryLocalPlayerDataAfterTime();
    engine::Routine WaitforRequestAgain();

    struct State {
        engine::Ref<BackendMainMenuManager> s_instance;
    };
    static engine::Ref<BackendMainMenuManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }

    bool m_started = false;
    int32_t m_catalogFailures = 0;
    int32_t m_serverTimeFailures = 0;
};
