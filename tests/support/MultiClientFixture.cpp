/*
 * Runs several client worlds against one backend and one room server. The runner's hooks connect a
 * world to both servers when it is made and disconnect it when it ends, each server keeping one
 * client object per slot. The constructor also links the two servers to each other, so a login
 * made through LogInDevice can be turned by RoomAuthentication into credentials the room server
 * checks with the backend.
 */
#include "tests/support/MultiClientFixture.h"

#include "platform/backend/IBackendClient.h"
#include "platform/engine/Assets.h"
#include "tests/support/LocalBackendWorld.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace torvex::test {

SharedBackend::SharedBackend(int clients, platform::backend::LocalBackendOptions options)
    : m_titleId(LoginSettingsTitleId(engine::Assets())), m_clients(static_cast<size_t>(clients)) {
    if (m_titleId.empty()) throw std::runtime_error("No title id in the login settings");
    options.TitleId = m_titleId;
    // As the app opens it: on the server's own thread, so no client's frame waits for the file.
    m_server = platform::backend::LocalBackend::OpenInBackground(options);
}

platform::backend::LocalBackendClient& SharedBackend::Client(int client) {
    // An index outside the run throws from at(); a valid slot is still empty before Connect and
    // after Disconnect, which the check below reports by client number.
    const auto& slot = m_clients.at(static_cast<size_t>(client));
    if (!slot) throw std::logic_error("Client " + std::to_string(client) + " has no backend client");
    return *slot;
}

void SharedBackend::Connect(int client, engine::World&) {
    auto& slot = m_clients.at(static_cast<size_t>(client));
    slot = std::make_unique<platform::backend::LocalBackendClient>(m_server);
    // The world is handed a plain pointer while the slot keeps ownership, so the slot must stay
    // filled as long as the world may call its backend.
    platform::backend::IBackendClient::SetCurrent(slot.get());
}

void SharedBackend::Disconnect(int client) { m_clients.at(static_cast<size_t>(client)).reset(); }

MultiClientFixture::MultiClientFixture(int clients, platform::backend::LocalBackendOptions backend,
                                       realtime::RoomServerOptions rooms)
    : m_backend(clients, std::move(backend)),
      m_rooms(std::make_unique<SharedRooms>(clients, std::move(rooms))),
      m_servers{&m_backend, m_rooms.get()},
      m_runner(clients, ServerHooks()) {
    // As the two servers of one process: the backend hears from the room server which rooms exist,
    // and the room server checks with the backend the tokens it issued for the room service.
    m_backend.Server().SetRoomDirectory(m_rooms->ServerShared());
    // Linked before the constructor returns, so a test's first Run already finds token checks in
    // place.
    m_rooms->Server().SetAuthenticator(
        [backend = m_backend.ServerShared()](const std::string& account, const std::string& token) {
            return backend->VerifyRoomServiceToken(account, token);
        });
}

// Defined here because the header only forward-declares SharedRooms, and destroying its unique_ptr
// needs the complete type.
MultiClientFixture::~MultiClientFixture() = default;

LockstepHooks MultiClientFixture::ServerHooks() {
    LockstepHooks hooks;
    hooks.worldMade = [this](int client, engine::World& world) {
        for (SharedServer* server : m_servers) server->Connect(client, world);
    };
    hooks.worldEnded = [this](int client) {
        // Walks the list backwards, so the room client goes while the world's backend client still
        // exists.
        for (auto it = m_servers.rbegin(); it != m_servers.rend(); ++it) (*it)->Disconnect(client);
    };
    return hooks;
}

std::optional<platform::backend::LoginResult> MultiClientFixture::LogInDevice(int client, const std::string& deviceId) {
    std::shared_ptr<LoginAnswer> answer;
    Run(client, [&](engine::World&) { answer = SendDeviceLogin(m_backend.Client(client), deviceId, m_backend.TitleId()); });
    if (!answer) return std::nullopt;  // the call failed on the client's thread, which failed the test
    // The result is not read: a wait that runs out leaves the answer unanswered, and
    // ExpectLoggedIn judges that below.
    StepUntil([&] { return answer->Answered(); });
    return ExpectLoggedIn(*answer);
}

realtime::AuthValues MultiClientFixture::RoomAuthentication(const platform::backend::LoginResult& login) {
    const auto token = m_backend.Server().GetRoomServiceAuthToken(login.SessionTicket, "room-service");
    // EXPECT records the failure but lets the function go on, so the value is read below only when
    // the token is Ok.
    EXPECT_TRUE(token.Ok());
    return {realtime::AuthValues::Type::Custom,
            {{realtime::AuthValues::kUserName, login.PlayerId},
             {realtime::AuthValues::kToken, token.Ok() ? token.Value() : std::string()}}};
}

}  // namespace torvex::test
