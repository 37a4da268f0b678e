#pragma once
// Several game clients, each a world on its own thread with its own data folder and log, stepped
// frame by frame in lockstep. Between two calls every client thread is idle, so the test thread may
// read what a client's code wrote during the last call.
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace torvex::test {

// What runs on a client's own thread around each of its worlds.
struct LockstepHooks {
    // Right after the world is made (and remade by RestartClient).
    std::function<void(int client, engine::World&)> worldMade;
    // Once the world has ended (objects destroyed, preferences saved).
    std::function<void(int client)> worldEnded;
};

class LockstepRunner {
public:
    explicit LockstepRunner(int clients, LockstepHooks hooks = {});
    ~LockstepRunner();
    LockstepRunner(const LockstepRunner&) = delete;
    LockstepRunner& operator=(const LockstepRunner&) = delete;

    int ClientCount() const { return static_cast<int>(m_clients.size()); }
    // Runs fn on the client's own thread, with its world, and waits for it.
    void Run(int client, const std::function<void(engine::World&)>& fn);
    void RunAll(const std::function<void(int client, engine::World&)>& fn);
    // Every client steps one frame; the next frame starts only when all have finished.
    void StepFrames(int frames, float dt = kFrame);
    // Steps all clients until the predicate holds (checked on the test thread before each frame);
    // false if it never did.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames = 600, float dt = kFrame);
    // Steps all clients until the predicate holds for every one (checked on each client's thread).
    bool StepUntilAll(const std::function<bool(int client, engine::World&)>& predicate, int maxFrames = 600,
                      float dt = kFrame);
    // Ends the client's world and makes a new one on the same data folder, like a relaunch.
    void RestartClient(int client);

    // The lines the client's worlds logged (every world since the start). Safe to read at any time.
    engine::LogCapture& Logs(int client) { return *At(client).capture; }
    const std::filesystem::path& DataDir(int client) { return At(client).data->Path(); }

private:
    struct Client {
        int index = 0;
        std::unique_ptr<TempFolder> data;
        std::unique_ptr<engine::Logger> logger;  // outlives each world, so the capture spans restarts
        std::unique_ptr<engine::LogCapture> capture;
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        // Taken from `next` on; emptied once all are taken, so a frame's hand-over reuses its room.
        std::vector<std::function<void()>> tasks;
        size_t next = 0;
        int pending = 0;
        bool quit = false;
        std::unique_ptr<engine::World> world;
    };

    static void Loop(Client& client);
    // Throws when the client has none (its making failed), which fails the test, not the process.
    static engine::World& WorldOf(Client& client);
    void Post(Client& client, std::function<void()> task);
    void Wait(Client& client);
    Client& At(int client) { return *m_clients.at(static_cast<size_t>(client)); }
    // On the client's thread.
    void MakeWorld(Client& client);
    void EndWorld(Client& client);

    LockstepHooks m_hooks;
    std::vector<std::unique_ptr<Client>> m_clients;
};

}  // namespace torvex::test
