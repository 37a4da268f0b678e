#include "tests/support/LocalBackendWorld.h"

#include "backend/BackendLoginSettings.h"
#include "platform/backend/DeviceLoginRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace torvex::test {

std::string LoginSettingsTitleId(const engine::Assets& assets) {
    const auto login = BackendLoginSettings::Load(assets);
    return login ? login->TitleId : std::string();
}

std::shared_ptr<LoginAnswer> SendDeviceLogin(platform::backend::IBackendClient& client, const std::string& deviceId,
                                             const std::string& titleId) {
    platform::backend::DeviceLoginRequest request;
    request.DeviceId = deviceId;
    request.CreateAccount = true;
    request.TitleId = titleId;
    auto answer = std::make_shared<LoginAnswer>();
    client.LoginWithDeviceId(
        request, [answer](const platform::backend::LoginResult& r) { answer->result = r; },
        [answer](const platform::backend::BackendError& e) { answer->error = e; });
    return answer;
}

std::optional<platform::backend::LoginResult> ExpectLoggedIn(const LoginAnswer& answer) {
    EXPECT_TRUE(answer.Answered()) << "the login was never answered";
    EXPECT_FALSE(answer.error) << answer.error->Report();
    return answer.result;
}

void LocalBackendWorld::SetUpWorld() {
    platform::backend::LocalBackendOptions options = BackendOptions;
    options.DatabasePath = PersistInDataDir ? (DataDir() / "backend.db").string() : ":memory:";
    options.TitleId = LoginSettingsTitleId(World().GetAssets());
    // Thrown, not asserted: the fixture built on this and the test body need the server, so they
    // must not run without it.
    if (options.TitleId.empty()) throw std::runtime_error("No title id in the login settings: " + Logs().Dump());
    titleId = options.TitleId;
    // As the app opens it: on the server's own thread, so no frame waits for the file and its
    // syncs; a database that does not open is logged there and every request refused.
    server = platform::backend::LocalBackend::OpenInBackground(options);
    client = std::make_unique<platform::backend::LocalBackendClient>(server);
    platform::backend::IBackendClient::SetCurrent(client.get());
}

void LocalBackendWorld::WorldEnded() {
    client.reset();
    server.reset();
}

std::optional<platform::backend::LoginResult> LocalBackendWorld::LogInDevice(const std::string& deviceId) {
    const auto answer = SendDeviceLogin(*client, deviceId, titleId);
    StepUntil([&] { return answer->Answered(); });
    return ExpectLoggedIn(*answer);
}

}  // namespace torvex::test
