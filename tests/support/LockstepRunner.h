#pragma once
// Several game clients, each a world on its own thread, stepped frame by frame in lockstep.
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace torvex::test {

class LockstepRunner {
public:
    explicit LockstepRunner(int clients);
    ~LockstepRunner();
    LockstepRunner(const LockstepRunner&) = delete;
    LockstepRunner& operator=(const LockstepRunner&) = delete;

    int ClientCount() const { return static_cast<int>(m_clients.size()); }
    // Runs fn on the client's own thread, with its world, and waits for it.
    void Run(int client, const std::function<void(engine::World&)>& fn);
    void RunAll(const std::function<void(int client, engine::World&)>& fn);
    // Every client steps one frame; the next frame starts only when all have finished.
    void StepFrames(int frames, float dt = kFrame);

private:
    struct Client {
        std::unique_ptr<TempFolder> data;
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        std::deque<std::function<void()>> tasks;
        int pending = 0;
        bool quit = false;
        std::unique_ptr<engine::World> world;
    };

    static void Loop(Client& client);
    void Post(Client& client, std::function<void()> task);
    void Wait(Client& client);

    std::vector<std::unique_ptr<Client>> m_clients;
};

}  // namespace torvex::test
