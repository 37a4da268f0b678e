#pragma once
// A LocalBackend for tests: a settable clock (starting Wednesday 2024-06-12 12:00 UTC), the shipped
// new-account, title-data and news files, and a small catalog of the tests' own.
#include "platform/backend/server/LocalBackend.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace torvex::test {

using SysTime = std::chrono::system_clock::time_point;

// 2024-06-12T12:00:00Z.
SysTime TestStartTime();
SysTime Utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);

class TestBackend {
public:
    // ":memory:" or a file name inside the backend's own temporary folder. Tests that move the
    // clock by days give sessions a longer life.
    explicit TestBackend(const std::string& database = ":memory:",
                         std::chrono::seconds sessionLifetime = std::chrono::hours(24));

    platform::backend::LocalBackend* operator->() const { return m_server.get(); }
    platform::backend::LocalBackend& operator*() const { return *m_server; }
    const std::shared_ptr<platform::backend::LocalBackend>& Server() const { return m_server; }

    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    std::string DatabasePath() const { return m_databasePath; }
    // Closes the server (as a clean shutdown would) and opens a new one on the same files.
    void Reopen();
    // Options for another server on the same files and clock.
    platform::backend::LocalBackendOptions Options() const;

    void SetTime(SysTime t) { m_now->store(t.time_since_epoch().count()); }
    void Advance(std::chrono::system_clock::duration d) { m_now->fetch_add(d.count()); }

    // A login with account creation; fails the test when refused.
    platform::backend::LoginResult Login(const std::string& deviceId) const;

private:
    TempFolder m_folder{"torvex-backend"};
    std::string m_databasePath;
    std::chrono::seconds m_sessionLifetime;
    std::shared_ptr<std::atomic<int64_t>> m_now;
    std::shared_ptr<platform::backend::LocalBackend> m_server;
};

platform::backend::DeviceLoginRequest DeviceLogin(const std::string& deviceId, bool create = true);

// Holds the server's thread inside a request of its own until opened, so the requests sent
// meanwhile wait and are then served as one group. While it is closed the server's lock is held:
// a direct call to the server from the test would wait for the gate.
class ServerGate {
public:
    // Sends the gate's request and returns once the server's thread is inside it.
    explicit ServerGate(platform::backend::LocalBackend& server);
    ~ServerGate();  // opens it
    ServerGate(const ServerGate&) = delete;
    ServerGate& operator=(const ServerGate&) = delete;

    void Open();
    std::thread::id ServerThread() const { return m_serverThread; }

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread::id m_serverThread;
};

// Sends a request straight to the server's thread, as the given client; the callback gets whether
// it committed.
void SubmitTo(platform::backend::LocalBackend& server, std::function<bool(platform::backend::LocalBackend&)> serve,
              std::function<void(bool committed)> done = nullptr, uint64_t client = 0);

}  // namespace torvex::test
