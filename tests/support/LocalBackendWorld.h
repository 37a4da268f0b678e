#pragma once
// A world connected to a local game backend the way the app connects it: the server opened in the
// background (LocalBackend::OpenInBackground) on the shipped content and the login settings'
// title, and a LocalBackendClient installed as the world's backend client, whose test controls (latency, FailNext, never answering, the call record) the
// test reaches through `client`.
//
// The server lives in memory, or with PersistInDataDir in <data folder>/backend.db, where a
// RestartWorld (a relaunch) opens it again. As in the app, the client outlives the world's objects:
// it is destroyed once the world has ended, then the server, whose last owner closes the database.
#include "platform/backend/BackendError.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/backend/LoginResult.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/backend/server/LocalBackendOptions.h"
#include "platform/engine/Assets.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <optional>
#include <string>

namespace torvex::test {

// The title the game's login settings name; empty (and logged) when they cannot be read.
std::string LoginSettingsTitleId(const engine::Assets& assets);

// What a device login was answered, filled in on the world's thread during a later frame.
struct LoginAnswer {
    std::optional<platform::backend::LoginResult> result;
    std::optional<platform::backend::BackendError> error;
    bool Answered() const { return result || error; }
};
// Sends a login with the device's account (made when there is none) on the current world's
// thread, as a plain backend call without the game's login. Shared with the callbacks, so an answer
// that comes after a wait gave up still has somewhere to go.
std::shared_ptr<LoginAnswer> SendDeviceLogin(platform::backend::IBackendClient& client, const std::string& deviceId,
                                             const std::string& titleId);
// The result once answered; fails the test when refused or unanswered.
std::optional<platform::backend::LoginResult> ExpectLoggedIn(const LoginAnswer& answer);

class LocalBackendWorld : public WorldFixture {
protected:
    // Set by a fixture before the world is made; each world opens its server with them.
    bool PersistInDataDir = false;
    // What else the server is opened with (a title-data or news file of the test's own, a clock...).
    // Its database path and title id are not read: they come from PersistInDataDir and the
    // login settings.
    platform::backend::LocalBackendOptions BackendOptions;

    void SetUpWorld() override;
    void WorldEnded() override;

    // Logs the world's client in with the device's account (made when there is none), as a plain
    // backend call without the game's login; fails the test when refused or unanswered.
    std::optional<platform::backend::LoginResult> LogInDevice(const std::string& deviceId);

    std::shared_ptr<platform::backend::LocalBackend> server;
    std::unique_ptr<platform::backend::LocalBackendClient> client;
    // The title the server was opened with.
    std::string titleId;
};

}  // namespace torvex::test
