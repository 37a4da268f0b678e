#pragma once
// The device-id login. One attempt is a chain: the login ("TX" + the saved or the system device
// id, the account created when the device has none), then the room-service token (whose values
// are kept for the next room-service connection), then, when the system device id differs from
// the saved "AndroidDeviceID", the link of the new id to the account; only then the result
// callback gets the backend id and whether the account is new.
//
// An account can be left without a display name (the app killed between its creation and the
// naming answer); such a login reports HasDisplayName() false so that the naming runs again, and
// saves "UserCreatedVersion" when that is missing, as the interrupted first launch would have.
// A version saved here is on disk before the login is reported, since the report starts the
// naming and a named account no longer tells that this device created it. The preferences' writer
// makes it durable while the frames go on (in simulated time the frame waits for the writer, so
// every run reports in the same frame); a failed write, which the store logs, does not hold the
// launch back.
//
// A saved "AndroidDeviceID" longer than the backend takes can never log in: it is logged as an
// error and dropped, so the system device id is used and saved as on a first launch.
//
// Retries: a failed token request is asked again (after 0.5 s, doubling to 30 s) while the session
// holds, so the login is never reported without room-service authentication; a lost session, like
// a failed login request, goes to the error callback (the login manager tries again). A failed
// link is tried again with the same back-off until it succeeds. Every failure is logged; the
// session ticket and the token never are.
//
// Made with std::make_shared (answers hold it weakly).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/IPlayerLogin.h"
#include "backend/RoomServiceAuthValues.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/LoginResult.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class BackendLoginSettings;

namespace PlayerService::Login {

class BackendLogin final : public IPlayerLogin, public std::enable_shared_from_this<BackendLogin> {
public:
    // owner runs the retry timers; settings name the title and the room-service application.
    BackendLogin(engine::Script* owner, std::shared_ptr<const BackendLoginSettings> settings);
    ~BackendLogin() override;

    // Raises the init callback when set.
    void Init() override;
    void TryLogin() override;
    // Not supported: throws std::logic_error.
    void Logout() override;

    const LoginResultCallback& OnLoginResultCallBack() const override { return m_onLoginResultCallBack; }
    void SetOnLoginResultCallBack(LoginResultCallback callback) override { m_onLoginResultCallBack = std::move(callback); }
    const LoginErrorCallback& OnLoginErrorCallback() const override { return m_onLoginErrorCallback; }
    void SetOnLoginErrorCallback(LoginErrorCallback callback) override { m_onLoginErrorCallback = std::move(callback); }
    const InitCallback& OnResultInitCallback() const override { return m_onResultInitCallback; }
    void SetOnResultInitCallback(InitCallback callback) override { m_onResultInitCallback = std::move(callback); }

    // Saves "AndroidDeviceID" = the system device id when the preference does not exist yet.
    static void SaveAndroidDeviceIDForLaterUse();
    // The backend takes device ids of at most 128 bytes, and the login sends "TX" + the saved one.
    static constexpr size_t kMaxSavedDeviceIdLength = 126;
    // Deletes a saved "AndroidDeviceID" the backend would refuse (logged as an error); true then.
    static bool DropUnusableSavedDeviceID();

    // The values for the next room-service connection; unset until a token has been issued.
    const RoomServiceAuthValues& AuthValues() const { return m_authValues; }
    // The backend id of the last successful login request; empty before.
    const std::string& CachedBackendId() const { return m_cachedBackendId; }
    // Whether the account of the last successful login request has a display name; false before.
    bool HasDisplayName() const { return m_lastLoginResult && m_lastLoginResult->Named; }

private:
    // What is kept of a login answer: never the session ticket.
    struct StoredLoginResult {
        std::string PlayerId;
        bool NewlyCreated = false;
        bool Named = false;
    };

    void OnResultLoginRequest(const platform::backend::LoginResult& result);
    void RequestRoomServiceToken(int32_t failures);
    void OnResultRoomServiceToken(const std::string& token);
    void OnErrorRoomServiceToken(const platform::backend::BackendError& error, int32_t failures);
    // The result step: link a changed device id, then report the stored login.
    void OnResultLoginWithDeviceID(int32_t linkFailures);
    void OnErrorLinkAndroidDeviceID(const platform::backend::BackendError& error, int32_t linkFailures);
    // Reports the login once a version saved by this login is on disk.
    void ReportLogin(const StoredLoginResult& result);
    bool IsVersionSaveFinished() const;
    void OnErrorLoginWithDeviceID(const platform::backend::BackendError& error) const;
    static void LogLoginError(const platform::backend::BackendError& error);
    void RunLater(float seconds, std::function<void()> action);

    engine::Ref<engine::Script> m_owner;
    std::shared_ptr<const BackendLoginSettings> m_settings;
    LoginResultCallback m_onLoginResultCallBack;
    LoginErrorCallback m_onLoginErrorCallback;
    InitCallback m_onResultInitCallback;
    std::string m_cachedBackendId;
    std::optional<StoredLoginResult> m_lastLoginResult;
    RoomServiceAuthValues m_authValues;
    // The preferences' write counts when "UserCreatedVersion" was handed to their writer.
    struct VersionSave {
        int64_t writesBefore = 0;
        int64_t failuresBefore = 0;
    };
    std::optional<VersionSave> m_versionSave;
};

}  // namespace PlayerService::Login
