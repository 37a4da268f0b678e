/*
 * Each client owns a thread running Loop, which takes tasks in the order they were posted; making,
 * stepping and ending a world are such tasks, so a world lives on one thread. Post queues a task
 * and counts it in pending, and Wait blocks until that count is back to zero. Calls that span
 * clients post to all of them before waiting, so the clients work in parallel and the call returns
 * once the slowest is done. A client's mutex guards its tasks, next, pending and quit.
 */
#include "tests/support/LockstepRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace torvex::test {

LockstepRunner::LockstepRunner(int clients, LockstepHooks hooks) : m_hooks(std::move(hooks)) {
    for (int i = 0; i < clients; ++i) {
        auto client = std::make_unique<Client>();
        client->index = i;
        client->data = std::make_unique<TempFolder>("torvex-client");
        client->logger = std::make_unique<engine::Logger>();
        client->logger->SetConsoleLevel(engine::LogType::Warning);
        client->capture = std::make_unique<engine::LogCapture>(*client->logger);
        // The thread keeps a reference to the Client, which stays valid when the unique_ptr moves
        // into m_clients because the object itself does not move.
        Client& c = *client;
        c.thread = std::thread([&c] { Loop(c); });
        m_clients.push_back(std::move(client));
    }
    for (auto& client : m_clients) {
        Client& c = *client;
        // Worlds are made in parallel, so worldMade hooks of different clients can run at the same
        // time.
        Post(c, [this, &c] { MakeWorld(c); });
    }
    for (auto& client : m_clients) Wait(*client);
}

LockstepRunner::~LockstepRunner() {
    for (auto& client : m_clients) {
        Client& c = *client;
        Post(c, [this, &c] { EndWorld(c); });
        {
            std::lock_guard lock(c.mutex);
            // Set after EndWorld is queued; Loop leaves only with an empty queue, so the world
            // still ends on its own thread before the join.
            c.quit = true;
        }
        c.wake.notify_one();
    }
    for (auto& client : m_clients) client->thread.join();
}

engine::World& LockstepRunner::WorldOf(Client& client) {
    if (!client.world) throw std::logic_error("Client " + std::to_string(client.index) + " has no world");
    return *client.world;
}

void LockstepRunner::MakeWorld(Client& client) {
    engine::WorldConfig config;
    config.dataDir = client.data->Path();
    config.logger = client.logger.get();
    client.world = std::make_unique<engine::World>(config);
    if (m_hooks.worldMade) m_hooks.worldMade(client.index, *client.world);
}

void LockstepRunner::EndWorld(Client& client) {
    if (!client.world) return;
    // The world is gone before worldEnded runs, so the hook can look at what its ending left
    // behind.
    client.world.reset();
    if (m_hooks.worldEnded) m_hooks.worldEnded(client.index);
}

void LockstepRunner::Loop(Client& client) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(client.mutex);
            // The condition also covers a wake-up sent before this wait began, and spurious ones.
            client.wake.wait(lock, [&] { return client.next < client.tasks.size() || client.quit; });
            if (client.next == client.tasks.size()) return;
            task = std::move(client.tasks[client.next++]);
            // With two tasks queued, next goes 0, 1, 2 and then both reset, so the next posted
            // task lands at index 0.
            if (client.next == client.tasks.size()) {
                client.tasks.clear();
                client.next = 0;
            }
        }
        try {
            task();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "Exception on a client thread: " << e.what();
        }
        {
            std::lock_guard lock(client.mutex);
            // Counted down after the task has run, even if it threw; otherwise Wait would return
            // too early or hang.
            --client.pending;
        }
        client.done.notify_all();
    }
}

void LockstepRunner::Post(Client& client, std::function<void()> task) {
    {
        std::lock_guard lock(client.mutex);
        client.tasks.push_back(std::move(task));
        ++client.pending;
    }
    client.wake.notify_one();
}

void LockstepRunner::Wait(Client& client) {
    std::unique_lock lock(client.mutex);
    // The running task counts as pending, so a task that waits on its own client blocks forever.
    client.done.wait(lock, [&] { return client.pending == 0; });
}

void LockstepRunner::Run(int client, const std::function<void(engine::World&)>& fn) {
    Client& c = At(client);
    // Capturing fn by reference works because Wait keeps the caller here until the task has
    // finished.
    Post(c, [&c, &fn] { fn(WorldOf(c)); });
    Wait(c);
}

void LockstepRunner::RunAll(const std::function<void(int, engine::World&)>& fn) {
    for (auto& client : m_clients) {
        Client& c = *client;
        Post(c, [&c, &fn] { fn(c.index, WorldOf(c)); });
    }
    for (auto& client : m_clients) Wait(*client);
}

void LockstepRunner::StepFrames(int frames, float dt) {
    for (int f = 0; f < frames; ++f) {
        for (auto& client : m_clients) {
            Client& c = *client;
            Post(c, [&c, dt] { WorldOf(c).Step(dt); });
        }
        for (auto& client : m_clients) Wait(*client);
    }
}

bool LockstepRunner::StepUntil(const std::function<bool()>& predicate, int maxFrames, float dt) {
    // With maxFrames 2 the predicate is checked three times: before each frame and once after the
    // last.
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        StepFrames(1, dt);
    }
    return predicate();
}

bool LockstepRunner::StepUntilAll(const std::function<bool(int, engine::World&)>& predicate, int maxFrames, float dt) {
    // One slot per client, each written by its own thread only.
    std::vector<char> holds(m_clients.size(), 0);
    // The slots are char because vector<bool> packs bits, and threads writing neighbouring bits
    // would race.
    const auto allHold = [&] {
        RunAll([&](int client, engine::World& world) { holds[static_cast<size_t>(client)] = predicate(client, world); });
        return std::all_of(holds.begin(), holds.end(), [](char h) { return h != 0; });
    };
    return StepUntil(allHold, maxFrames, dt);
}

void LockstepRunner::RestartClient(int client) {
    Client& c = At(client);
    Post(c, [this, &c] {
        EndWorld(c);
        MakeWorld(c);
    });
    Wait(c);
}

}  // namespace torvex::test
