/*
 * Drives the launch as a chain of asynchronous requests, where the answer to one step sends the
 * next. After the login, and the naming where it is needed, the catalog leads to the reward
 * tables, then the local player's data, then the server time, which ends in EventGameReadyToStart.
 * Title data and news are requested beside the catalog, and no step waits for them. The callbacks
 * given to the gateway hold a Ref to this component and do nothing once it is gone. Catalog and
 * server time each keep their own failure count for the back-off.
 */
#include "backend/BackendMainMenuManager.h"

#include <memory>
#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/BackendLoginManager.h"
#include "backend/DisplayNameResultType.h"
#include "backend/RetryBackoff.h"
#include "core/EventManager.h"
#include "core/events/EventGameReadyToStart.h"
#include "match/EloSettings.h"
#include "match/MatchEndSettings.h"
#include "menu/BackendNewsManager.h"
#include "menu/GameInfoPanel.h"
#include "menu/LevelSystem.h"
#include "menu/RewardData.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/Services.h"

using PlayerService::Data::BackendDataManager;
using PlayerService::Login::BackendLoginManager;

namespace {

// Returns null after logging which step was affected. The callers then leave the step without
// scheduling a retry, so the chain stops there.
BackendDataManager* Gateway(const char* step) {
    BackendDataManager* gateway = BackendDataManager::Instance();
    if (!gateway) engine::LogError(std::string("Launch: no backend gateway for ") + step);
    return gateway;
}

// Applies one title-data value when its key is there and its settings asset is loaded.
template <class SettingsType>
void ApplyTitleValue(const std::map<std::string, std::string>& titleData, const char* key) {
    const auto it = titleData.find(key);
    // A missing key is no error: the settings keep the values they already have.
    if (it == titleData.end()) return;
    // Tested before Instance() is used, so a value without a loaded asset is logged and skipped
    // while the other keys are still applied.
    if (!SettingsType::IsLoaded()) {
        engine::LogError(std::string("Launch: title data \"") + key + "\" has no settings asset to go to");
        return;
    }
    SettingsType::Instance().ApplyTitleData(it->second);
}

}  // namespace

BackendMainMenuManager::BackendMainMenuManager() = default;
BackendMainMenuManager::~BackendMainMenuManager() = default;

void BackendMainMenuManager::Awake() {
    s_instance() = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void BackendMainMenuManager::StartReceivingData() {
    BackendLoginManager* login = BackendLoginManager::Instance();
    // Checked before m_started is set, so a call made without a login manager does not use up the
    // one launch of the run.
    if (!login) {
        engine::LogError("BackendMainMenuManager: no login manager in the loading scene");
        return;
    }
    // A second hand-over (start-up resumed twice) must not start a second launch.
    if (m_started) {
        engine::LogWarning("BackendMainMenuManager: the launch has already started");
        return;
    }
    m_started = true;
    engine::Log("BackendMainMenuManager: start-up handed over; logging in");

    const engine::Ref<BackendMainMenuManager> self(this);
    // Wraps one of this class's methods as a slot; the Ref test covers a slot raised after this
    // component is gone.
    auto bind = [self](void (BackendMainMenuManager::*handler)()) -> BackendLoginManager::LoginAction {
        return [self, handler] {
            if (self) (self.Get()->*handler)();
        };
    };
    // Takes a pointer to the public action member, not its present value. The member is read when
    // the slot is raised, so a screen may assign or replace its action after this point, and an
    // unassigned action is skipped.
    auto raise = [self](LoginAction BackendMainMenuManager::*action) -> BackendLoginManager::LoginAction {
        return [self, action] {
            if (self && self.Get()->*action) (self.Get()->*action)();
        };
    };
    BackendLoginManager::NotificationSlots slots;
    slots.OnResultLoginBackendWithDeviceId = bind(&BackendMainMenuManager::OnResultLoginBackendWithDeviceId);
    slots.OnNewCreatedPlayer = bind(&BackendMainMenuManager::OnNewCreatedPlayer);
    // Linking a social account and logging in with one reach the screens as the same outcome.
    slots.OnResultLinkingSocial = raise(&BackendMainMenuManager::ResultSocialLogin);
    slots.OnResultLoginBackendWithSocial = raise(&BackendMainMenuManager::ResultSocialLogin);
    slots.OnErrorLoginBackendWithSocial = raise(&BackendMainMenuManager::ErrorSocialLogin);
    slots.OnResultUnlinkSocial = raise(&BackendMainMenuManager::ResultSocialLogout);
    slots.OnErrorUnknow = [] { engine::LogError("BackendMainMenuManager: the social login failed"); };
    // The others need nothing of the launch.
    const auto nothing = [] {};
    slots.OnResultInitSocial = nothing;
    slots.OnErrorBackendLogin = nothing;
    slots.OnResultLoginSocial = nothing;
    slots.OnResultLinkingNewDeviceToSocial = nothing;
    slots.OnErrorLinkedDeviceAlreadyClaimed = nothing;
    slots.OnErrorDeviceAlreadyLinked = nothing;
    slots.OnResultBackendIdLinkedDifferentSocial = nothing;
    // Init replaces the whole set of slots, so whatever was filled earlier is lost. It has to
    // precede TryLoginBackend, which can raise a slot before it returns when the client is already
    // logged in; with an empty slot the launch would not continue.
    login->Init(std::move(slots));
    login->TryLoginBackend();
}

// Runs for a new account and for an older one still without a name. NewCreated tells them apart
// for the log line only; both are named and then join the ordinary login path.
void BackendMainMenuManager::OnNewCreatedPlayer() {
    BackendDataManager* gateway = Gateway("naming the new account");
    if (!gateway) return;
    engine::Log(BackendLoginManager::NewCreated() ? "Launch: a new account was created; naming it"
                                                  : "Launch: the account has no display name yet; naming it");
    const engine::Ref<BackendMainMenuManager> self(this);
    // Every outcome goes on: an account left without a name is named at its next login.
    gateway->RequestUpdateLocalPlayerDisplayNameRandom([self](const DisplayNameResultType&) {
        if (self) self->OnResultLoginBackendWithDeviceId();
    });
}

// The common entry to the launch requests: the device-login slot, the end of the naming and the
// catalog retry all come through here.
void BackendMainMenuManager::OnResultLoginBackendWithDeviceId() { RequestLaunchData(); }

void BackendMainMenuManager::RequestLaunchData() {
    BackendDataManager* gateway = Gateway("the launch data");
    if (!gateway) return;
    engine::Log("Launch: logged in as " + BackendDataManager::LocalPlayerBackendID() +
                "; requesting catalog, title data and news");
    const engine::Ref<BackendMainMenuManager> self(this);
    // Only the catalog answer carries the chain on; its callbacks lead to the reward tables or to
    // a retry.
    gateway->RequestCatalog(
        [self](int32_t weaponCount) {
            if (self) self->OnResultCatalog(weaponCount);
        },
        [self](const std::string& error) {
            if (self) self->OnErrorCatalog(error);
        });
    // Without an error callback the gateway repeats the title data request itself.
    gateway->RequestTitleData(
        [self](const std::map<std::string, std::string>& titleData) {
            if (self) self->OnResultBackendTitleData(titleData);
        },
        nullptr);
    // Runs right after the requests are sent, without waiting for their answers; the id is already
    // known from the login.
    GameInfoPanel::UpdateBackendText(BackendDataManager::LocalPlayerBackendID());
    BackendNewsManager::RequestTitleNews();
}

void BackendMainMenuManager::OnResultCatalog(int32_t /*weaponCount*/) {
    // Ends the run of failures. After two failures the back-off was asked for Delay(1) and
    // Delay(2); with the reset here, the next failure asks for Delay(1) again.
    m_catalogFailures = 0;
    BackendDataManager* gateway = Gateway("the reward tables");
    if (!gateway) return;
    engine::Log("Launch: catalog received; requesting the reward tables");
    const engine::Ref<BackendMainMenuManager> self(this);
    gateway->RequestRewardCounts(
        [self](const RewardData& rewards) {
            if (self) self->OnResultRewardData(rewards);
        },
        [self](const std::string& error) {
            if (self) self->OnErrorRewardData(error);
        });
}

void BackendMainMenuManager::OnErrorCatalog(const std::string& error) {
    // The whole request step again, after a back-off so an outage is not hammered.
    const float delay = RetryBackoff::Delay(++m_catalogFailures);
    // The retry re-enters at the login result, so title data and news are requested again together
    // with the catalog.
    InvokeAfter(delay, [this] { OnResultLoginBackendWithDeviceId(); });
    engine::LogError("Trying again for catalog skin data. Reason : " + error);
}

// The three values are independent: one that is absent or has no loaded asset does not keep the
// others from being applied.
void BackendMainMenuManager::OnResultBackendTitleData(const std::map<std::string, std::string>& titleData) {
    engine::Log("Launch: title data received");
    // Keys are matched exactly. The version suffix is part of the first two names, and the third
    // has none.
    ApplyTitleValue<NetworkLobbySettings>(titleData, "NetworkLobbySettings_v5.5");
    ApplyTitleValue<EloSettings>(titleData, "EloSettings_v5.5");
    ApplyTitleValue<MatchEndSettings>(titleData, "MatchEndRewards");
}

void BackendMainMenuManager::OnResultRewardData(const RewardData& rewards) {
    engine::Log("Rewards obtained");
    // Installed before the player's data is requested, so the level system already has its tables
    // when that data arrives.
    LevelSystem::SetRewardData(rewards);
    RequestLocalPlayerData();
}

// A failure here does not repeat the request: the built-in defaults take the place of the tables,
// the error is reported to analytics, and the chain goes on as after a success.
void BackendMainMenuManager::OnErrorRewardData(const std::string& error) {
    LevelSystem::SetRewardData(RewardData::Defaults());
    platform::services::Services::MobileAnalytics().ReportEvent("OnResultRewardData_Error", {{"ErrorMessage", error}});
    RequestLocalPlayerData();
    engine::LogError("ERROR WHILE OBTAINING REWARD DATA : " + error);
}

// Both reward outcomes lead here, and so does the retry after a failure. The success callback
// ignores the data it is given and uses the answer only as the signal to go on.
void BackendMainMenuManager::RequestLocalPlayerData() {
    BackendDataManager* gateway = Gateway("the local player data");
    if (!gateway) return;
    const engine::Ref<BackendMainMenuManager> self(this);
    gateway->RequestLocalPlayerData(
        [self](const std::shared_ptr<PlayerService::Data::PlayerBackendData>&) {
            if (self) self->OnResultLocalPlayerData();
        },
        [self](const std::string& error) {
            if (self) self->OnErrorLocalPlayerData(error);
        });
}

void BackendMainMenuManager::OnResultLocalPlayerData() {
    engine::Log("Launch: local player data received; requesting the server time");
    RequestServerTime();
}

void BackendMainMenuManager::OnErrorLocalPlayerData(const std::string& error) {
    engine::LogError("Trying again for local player data. Reason : " + error);
    // A new routine is started for every failure, and the pause does not grow: three failures in a
    // row add 3 + 3 + 3 = 9 seconds of waiting.
    StartRoutine(TryLocalPlayerDataAfterTime());
}

engine::Routine BackendMainMenuManager::TryLocalPlayerDataAfterTime() {
    // Suspends only this routine; the request goes out when it resumes.
    co_await engine::WaitForSeconds(kLocalPlayerDataRetryDelay);
    RequestLocalPlayerData();
}

// The last link of the chain. The time value itself is not used here; what counts is that the
// request succeeded.
void BackendMainMenuManager::RequestServerTime() {
    BackendDataManager* gateway = Gateway("the server time");
    if (!gateway) return;
    const engine::Ref<BackendMainMenuManager> self(this);
    gateway->RequestBackendServerTime(
        [self](const engine::DateTime&) {
            if (!self) return;
            self->m_serverTimeFailures = 0;
            engine::Log("Launch: server time received; the game is ready to start");
            // Sent only from this success callback, so the game is not announced as ready while
            // the server time keeps failing.
            EventManager::Send(EventGameReadyToStart::Create());
        },
        [self](const std::string& error) {
            if (self) self->OnErrorServerTime(error);
        });
}

void BackendMainMenuManager::OnErrorServerTime(const std::string& error) {
    // Uses its own counter, so earlier catalog failures do not lengthen this delay. Only the
    // server time is asked for again, not the steps before it.
    const float delay = RetryBackoff::Delay(++m_serverTimeFailures);
    engine::LogWarning("Launch: the server time request failed (" + error + "); trying again");
    InvokeAfter(delay, [this] { RequestServerTime(); });
}

void BackendMainMenuManager::RequestLocalPlayerDataForReconnect() {
    BackendDataManager* gateway = Gateway("the local player data");
    if (!gateway) return;
    const engine::Ref<BackendMainMenuManager> self(this);
    // No success callback is passed, so a refresh ends with the answer: it does not go on to the
    // server time and cannot send EventGameReadyToStart a second time.
    gateway->RequestLocalPlayerData(nullptr, [self](const std::string& error) {
        if (!self) return;
        engine::LogError("Error while requesting local player data for reconnect : " + error);
        self->StartRoutine(self->WaitforRequestAgain());
    });
}

// Kept apart from TryLocalPlayerDataAfterTime because it has to return to the reconnect request;
// the launch variant would run the rest of the launch chain again.
engine::Routine BackendMainMenuManager::WaitforRequestAgain() {
    co_await engine::WaitForSeconds(kLocalPlayerDataRetryDelay);
    RequestLocalPlayerDataForReconnect();
}
