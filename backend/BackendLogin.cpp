/*
 * Runs the device login as a chain of asynchronous steps, each started by the answer to the one
 * before: login, room-service token, device link where needed, report. The login answer is stored
 * first, because the later steps read the player id and the account's state from it. Token and
 * link failures come back through a delayed retry that carries its own failure count, while a
 * failed login or lost session ends the chain at the error callback. Answers and timers hold the
 * object weakly, so those arriving after its destruction are dropped.
 */
#include "backend/BackendLogin.h"

#include <stdexcept>
#include <utility>

#include "backend/BackendLoginSettings.h"
#include "backend/RetryBackoff.h"
#include "core/Ruvelle_Library.h"
#include "platform/backend/DeviceLoginRequest.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LinkDeviceRequest.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/PrefsStore.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace PlayerService::Login {

using Ruvelle::Ruvelle_Library;

namespace {

// The client is looked up anew at each step instead of being kept, so callers have to test for
// null and stop there.
platform::backend::IBackendClient* Client() {
    platform::backend::IBackendClient* client = platform::backend::IBackendClient::Current();
    if (!client) engine::LogError("No backend client is installed: the device login is not sent");
    return client;
}

// Recognizes simulated time by the type of the world's stopwatch. Without a current world the
// answer is false, and the login polls for the write instead of blocking.
bool RunsInSteppedTime() {
    engine::World* world = engine::World::Current();
    return world && dynamic_cast<const engine::SteppedStopwatch*>(&world->Stopwatch()) != nullptr;
}

// std::to_string gives six decimals, so the trailing zeros are cut and then a bare point: 0.5 goes
// from "0.500000" to "0.5 s", and 30 from "30.000000" through "30." to "30 s".
std::string SecondsText(float seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

}  // namespace

BackendLogin::BackendLogin(engine::Script* owner, std::shared_ptr<const BackendLoginSettings> settings)
    : m_owner(owner), m_settings(std::move(settings)) {}

BackendLogin::~BackendLogin() = default;

void BackendLogin::Init() {
    if (m_onResultInitCallback) m_onResultInitCallback();
}

void BackendLogin::Logout() {
    throw std::logic_error("The requested feature is not implemented.");
}

void BackendLogin::SaveAndroidDeviceIDForLaterUse() {
    // An existing id is kept even when it differs from the system's, because that difference is
    // what later triggers the link.
    if (engine::Prefs::HasKey(Ruvelle_Library::PlayerPrefs::AndroidDeviceID)) return;
    engine::Prefs::SetString(Ruvelle_Library::PlayerPrefs::AndroidDeviceID,
                             engine::Device::Current()->deviceUniqueIdentifier);
    engine::Prefs::Save();
}

// The limit leaves room for the two-character prefix: 126 + 2 = 128 bytes. A saved id of exactly
// 126 bytes is therefore kept, and one of 127 is deleted.
bool BackendLogin::DropUnusableSavedDeviceID() {
    const std::string saved = Ruvelle_Library::GetSavedAndroidDeviceID();
    // An empty one is not sent (the system id is), so only a saved id too long for the backend
    // would refuse every login from now on.
    if (saved.size() <= kMaxSavedDeviceIdLength) return false;
    engine::LogError("The saved device id (" + std::to_string(saved.size()) + " bytes, the backend takes at most " +
                     std::to_string(kMaxSavedDeviceIdLength) + ") can never log in; the system device id replaces it");
    engine::Prefs::DeleteKey(Ruvelle_Library::PlayerPrefs::AndroidDeviceID);
    return true;
}

// If the owner is gone the action is dropped without being run, so a step that must not get lost
// has to check m_owner itself, as ReportLogin does.
void BackendLogin::RunLater(float seconds, std::function<void()> action) {
    if (engine::Script* owner = m_owner.Get()) owner->InvokeAfter(seconds, std::move(action));
}

void BackendLogin::TryLogin() {
    platform::backend::IBackendClient* client = Client();
    if (!client) return;
    engine::Log("log with android device id");
    // Has to come before DeviceId is filled in below, or this attempt would still send the
    // unusable id.
    DropUnusableSavedDeviceID();
    platform::backend::DeviceLoginRequest request;
    request.DeviceModel = engine::Device::Current()->deviceModel;
    request.DeviceId = Ruvelle_Library::DeviceUniqueIdentifier();
    request.CreateAccount = true;
    request.TitleId = m_settings ? m_settings->TitleId : std::string();
    // weak_from_this gives an empty pointer unless a shared_ptr owns the object; each answer would
    // then be ignored.
    const std::weak_ptr<BackendLogin> weak = weak_from_this();
    client->LoginWithDeviceId(
        request,
        [weak](const platform::backend::LoginResult& result) {
            if (const auto self = weak.lock()) self->OnResultLoginRequest(result);
        },
        [weak](const platform::backend::BackendError& error) {
            if (const auto self = weak.lock()) self->OnErrorLoginWithDeviceID(error);
        });
}

void BackendLogin::OnResultLoginRequest(const platform::backend::LoginResult& result) {
    // Stored before the token is requested, since the token and link steps work from these
    // members. Named only records that the display name isn't empty.
    m_lastLoginResult = StoredLoginResult{result.PlayerId, result.NewlyCreated, !result.DisplayName.empty()};
    m_cachedBackendId = result.PlayerId;
    RequestRoomServiceToken(0);
}

// failures counts the token requests that have already failed in this login; a fresh login starts
// again at 0.
void BackendLogin::RequestRoomServiceToken(int32_t failures) {
    platform::backend::IBackendClient* client = Client();
    if (!client) return;
    const std::weak_ptr<BackendLogin> weak = weak_from_this();
    client->GetRoomServiceAuthToken(
        m_settings ? m_settings->RoomServiceApplicationId : std::string(),
        [weak](const std::string& token) {
            if (const auto self = weak.lock()) self->OnResultRoomServiceToken(token);
        },
        [weak, failures](const platform::backend::BackendError& error) {
            if (const auto self = weak.lock()) self->OnErrorRoomServiceToken(error, failures);
        });
}

void BackendLogin::OnResultRoomServiceToken(const std::string& token) {
    m_authValues.AuthType = RoomServiceAuthValues::AuthenticationType::Custom;
    // Both parameters are replaced together, so a new token is never paired with the player id of
    // an earlier login.
    m_authValues.Parameters = {{RoomServiceAuthValues::UserNameParameter, m_cachedBackendId},
                               {RoomServiceAuthValues::TokenParameter, token}};
    // The room service's next connection proves the account with them.
    if (realtime::IRoomClient* rooms = realtime::IRoomClient::Current()) {
        rooms->SetAuthValues({realtime::AuthValues::Type::Custom, m_authValues.Parameters});
    }
    OnResultLoginWithDeviceID(0);
}

void BackendLogin::OnErrorRoomServiceToken(const platform::backend::BackendError& error, int32_t failures) {
    // Current() is asked directly because a missing client is handled here like a lost session: it
    // goes to the error callback, which Client() with its log line wouldn't do.
    platform::backend::IBackendClient* client = platform::backend::IBackendClient::Current();
    // Without a session the token can never come: the login itself has to be made again.
    if (!client || !client->IsLoggedIn()) {
        OnErrorLoginWithDeviceID(error);
        return;
    }
    LogLoginError(error);
    // The failure just reported is included: the first one arrives with failures 0 and waits 0.5
    // s, the next arrives with 1 and waits 1 s.
    const float delay = RetryBackoff::Delay(failures + 1);
    engine::LogWarning("Requesting the room-service token again in " + SecondsText(delay));
    const std::weak_ptr<BackendLogin> weak = weak_from_this();
    RunLater(delay, [weak, failures] {
        if (const auto self = weak.lock()) self->RequestRoomServiceToken(failures + 1);
    });
}

// Also the entry point of each link retry, so its steps must bear repeating: an id already saved
// is left alone, and the version is simply written again.
void BackendLogin::OnResultLoginWithDeviceID(int32_t linkFailures) {
    if (!m_lastLoginResult) return;
    engine::Log("OnResultLoginWithDeviceID");
    SaveAndroidDeviceIDForLaterUse();
    // A copy, because a later login may replace the member before the link is answered; the report
    // then still describes the login that asked for the link.
    const StoredLoginResult result = *m_lastLoginResult;
    const engine::Device& device = *engine::Device::Current();
    // An unnamed account never finished its first launch: that launch's version is still owed.
    const bool versionOwed = !result.Named && !engine::Prefs::HasKey(Ruvelle_Library::PlayerPrefs::UserCreatedVersion);
    // For an account that isn't new, a missing version is written only while it has no name. A
    // named account without one is left as it is, as this device may not have created it.
    if (result.NewlyCreated || versionOwed) {
        engine::Prefs::SetString(Ruvelle_Library::PlayerPrefs::UserCreatedVersion, device.appVersion);
        engine::Prefs::Save();
        engine::PrefsStore& store = engine::Prefs::Store();
        // The counts are the baseline against which IsVersionSaveFinished later judges the
        // writer's progress.
        m_versionSave = VersionSave{store.WritesCompleted(), store.FailedSaves()};
        // Simulated time keeps every run alike, as the backend client's answers do: the frame
        // waits for the writer instead of the disk's speed deciding the frame of the report.
        if (RunsInSteppedTime()) {
            store.WaitForWrites();
            m_versionSave.reset();
        }
    }
    // On a first launch the id has just been saved above, so both are equal and no link is made.
    // With A saved and B as the system id, B is linked first.
    if (Ruvelle_Library::GetSavedAndroidDeviceID() == device.deviceUniqueIdentifier) {
        ReportLogin(result);
        return;
    }
    platform::backend::IBackendClient* client = Client();
    if (!client) return;
    platform::backend::LinkDeviceRequest request;
    request.DeviceModel = device.deviceModel;
    request.DeviceId = "TX" + device.deviceUniqueIdentifier;
    request.ForceLink = true;
    request.OS = device.operatingSystem;
    const std::string linkedId = device.deviceUniqueIdentifier;
    const std::weak_ptr<BackendLogin> weak = weak_from_this();
    client->LinkDevice(
        request,
        [weak, linkedId, result] {
            const auto self = weak.lock();
            if (!self) return;
            // Saved only once the link has succeeded. Saving it earlier would make the ids equal,
            // and after a restart the link would be skipped though the account never got it.
            engine::Prefs::SetString(Ruvelle_Library::PlayerPrefs::AndroidDeviceID, linkedId);
            engine::Prefs::Save();
            self->ReportLogin(result);
        },
        [weak, linkFailures](const platform::backend::BackendError& error) {
            if (const auto self = weak.lock()) self->OnErrorLinkAndroidDeviceID(error, linkFailures);
        });
}

void BackendLogin::OnErrorLinkAndroidDeviceID(const platform::backend::BackendError& error, int32_t linkFailures) {
    engine::LogError("OnErrorLinkAndroidDeviceID :" + error.Report());
    if (!m_lastLoginResult) return;
    const float delay = RetryBackoff::Delay(linkFailures + 1);
    engine::LogWarning("Linking the device id again in " + SecondsText(delay));
    const std::weak_ptr<BackendLogin> weak = weak_from_this();
    // Repeats the whole result step, not just the link call, so the saved id is compared again
    // before another request is sent.
    RunLater(delay, [weak, linkFailures] {
        if (const auto self = weak.lock()) self->OnResultLoginWithDeviceID(linkFailures + 1);
    });
}

bool BackendLogin::IsVersionSaveFinished() const {
    if (!m_versionSave) return true;
    const engine::PrefsStore& store = engine::Prefs::Store();
    // At most one older snapshot was in flight when the version was handed over; any later write
    // that succeeded holds it.
    if (!store.IsDirty() || store.WritesCompleted() >= m_versionSave->writesBefore + 2) return true;
    // The store has logged the failed write; the launch does not wait for ever on it.
    return store.FailedSaves() > m_versionSave->failuresBefore;
}

void BackendLogin::ReportLogin(const StoredLoginResult& result) {
    // The naming follows the report: once the account is named, only the saved version tells that
    // this device created it, so it has to be on disk first.
    if (!IsVersionSaveFinished() && m_owner.Get()) {
        const std::weak_ptr<BackendLogin> weak = weak_from_this();
        // A delay of zero makes this a poll through the owner's timer. The result is captured by
        // value, since the reference passed in may not outlive this call.
        RunLater(0.0f, [weak, result] {
            if (const auto self = weak.lock()) self->ReportLogin(result);
        });
        return;
    }
    // Cleared so that a later login which saves no version doesn't wait on this one's counts.
    m_versionSave.reset();
    if (m_onLoginResultCallBack) m_onLoginResultCallBack(result.PlayerId, result.NewlyCreated);
}

// Token failures are logged here too, so the OnErrorLoginWithDeviceID prefix doesn't prove that
// the login request itself failed.
void BackendLogin::LogLoginError(const platform::backend::BackendError& error) {
    engine::LogError("OnErrorLoginWithDeviceID : " + error.Message);
    engine::LogError("OnErrorLoginWithDeviceID : " + error.Details);
    engine::LogError(std::string("OnErrorLoginWithDeviceID : ") + error.CodeName());
    engine::LogError(error.Report());
    engine::LogError(std::string("STATUS : ") + error.HttpStatusText());
    engine::LogError("CODE : " + std::to_string(error.HttpStatus()));
}

// The stored login is left untouched, so HasDisplayName and CachedBackendId go on answering for
// the last successful request.
void BackendLogin::OnErrorLoginWithDeviceID(const platform::backend::BackendError& error) const {
    LogLoginError(error);
    if (!m_onLoginErrorCallback) return;
    // The callback gets one string of six parts joined by line breaks, with the numeric HTTP
    // status fifth and the endpoint last.
    m_onLoginErrorCallback(error.Message + "\n" + error.Details + "\n" + error.CodeName() + "\n" +
                           error.HttpStatusText() + "\n" + std::to_string(error.HttpStatus()) + "\n" + error.Endpoint);
}

}  // namespace PlayerService::Login
