#pragma once
// Several game clients against the servers they share, as phones against the hosted services: each
// client a world on its own thread with its own data folder and log, stepped in lockstep
// (LockstepRunner), and each server one instance for the whole run (thread-safe: every client calls
// it from its own thread), reached from each world through a client object of its own, installed
// in that world.
//
//   MultiClientFixture run(3);
//   const auto login = run.LogInDevice(0, "device-0");
//   run.Run(0, [&](engine::World&) { ...game code of client 0... });
//   ASSERT_TRUE(run.StepUntil([&] { return ...; }));
//   run.Backend().Server().GetUserData(login->SessionTicket, {});  // the server itself, for checks
#include "platform/backend/LocalBackendClient.h"
#include "platform/backend/LoginResult.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/backend/server/LocalBackendOptions.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/realtime/RoomServer.h"
#include "tests/support/LockstepRunner.h"
#include "tests/support/WorldFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvex::test {

// A server every client of a run shares.
class SharedServer {
public:
    virtual ~SharedServer() = default;
    // On the client's thread, right after its world is made (and remade): makes that world's
    // client of this server and installs it in the world.
    virtual void Connect(int client, engine::World& world) = 0;
    // On the client's thread, once its world has ended: drops that world's client.
    virtual void Disconnect(int client) = 0;
};

// The game backend: one LocalBackend opened in the background on the shipped content and the login
// settings' title, and a LocalBackendClient installed as each world's backend client.
class SharedBackend final : public SharedServer {
public:
    // The options' title id is not read: it is the login settings'.
    SharedBackend(int clients, platform::backend::LocalBackendOptions options);

    platform::backend::LocalBackend& Server() { return *m_server; }
    const std::shared_ptr<platform::backend::LocalBackend>& ServerShared() const { return m_server; }
    const std::string& TitleId() const { return m_titleId; }
    // The world's backend client, for its test controls and call record; use it on that client's
    // thread (inside Run) while it steps.
    platform::backend::LocalBackendClient& Client(int client);

    void Connect(int client, engine::World& world) override;
    void Disconnect(int client) override;

private:
    std::string m_titleId;
    std::shared_ptr<platform::backend::LocalBackend> m_server;
    // Slot i is only touched on client i's thread.
    std::vector<std::unique_ptr<platform::backend::LocalBackendClient>> m_clients;
};

class SharedRooms;

class MultiClientFixture {
public:
    // The backend lives in memory unless the options name a database file.
    // The room server (and its clients) run on the options' clock when one is set.
    explicit MultiClientFixture(int clients, platform::backend::LocalBackendOptions backend = {},
                                realtime::RoomServerOptions rooms = {});
    ~MultiClientFixture();
    MultiClientFixture(const MultiClientFixture&) = delete;
    MultiClientFixture& operator=(const MultiClientFixture&) = delete;

    int ClientCount() const { return m_runner.ClientCount(); }
    // See LockstepRunner.
    void Run(int client, const std::function<void(engine::World&)>& fn) { m_runner.Run(client, fn); }
    void RunAll(const std::function<void(int client, engine::World&)>& fn) { m_runner.RunAll(fn); }
    void StepFrames(int frames, float dt = kFrame) { m_runner.StepFrames(frames, dt); }
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames = 600, float dt = kFrame) {
        return m_runner.StepUntil(predicate, maxFrames, dt);
    }
    bool StepUntilAll(const std::function<bool(int client, engine::World&)>& predicate, int maxFrames = 600,
                      float dt = kFrame) {
        return m_runner.StepUntilAll(predicate, maxFrames, dt);
    }
    // A relaunch of one client: its world ends (and its server clients with it), a new one starts
    // on the same data folder and is connected again.
    void RestartClient(int client) { m_runner.RestartClient(client); }
    engine::LogCapture& Logs(int client) { return m_runner.Logs(client); }
    const std::filesystem::path& DataDir(int client) { return m_runner.DataDir(client); }

    SharedBackend& Backend() { return m_backend; }
    // The room server and each world's room client.
    SharedRooms& Rooms() { return *m_rooms; }

    // Logs the client in with the device's account (made when there is none), as a plain backend
    // call without the game's login, stepping every client until it is answered; fails the test
    // when refused or unanswered.
    std::optional<platform::backend::LoginResult> LogInDevice(int client, const std::string& deviceId);
    // The room-service authentication of a logged-in player, with a token the backend issued for it.
    realtime::AuthValues RoomAuthentication(const platform::backend::LoginResult& login);

private:
    LockstepHooks ServerHooks();

    SharedBackend m_backend;
    std::unique_ptr<SharedRooms> m_rooms;
    // Connected in this order, disconnected in the reverse one: the backend, then the rooms (the
    // game logs in before it joins a room).
    std::vector<SharedServer*> m_servers;
    // Made last and ended first: every world ends before the servers its clients reach.
    LockstepRunner m_runner;
};

}  // namespace torvex::test
