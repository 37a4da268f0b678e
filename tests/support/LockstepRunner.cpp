#include "tests/support/LockstepRunner.h"

#include <gtest/gtest.h>

namespace torvex::test {

LockstepRunner::LockstepRunner(int clients) {
    for (int i = 0; i < clients; ++i) {
        auto client = std::make_unique<Client>();
        client->data = std::make_unique<TempFolder>("torvex-client");
        Client& c = *client;
        c.thread = std::thread([&c] { Loop(c); });
        m_clients.push_back(std::move(client));
    }
    for (auto& client : m_clients) {
        Client& c = *client;
        Post(c, [&c] {
            engine::WorldConfig config;
            config.dataDir = c.data->Path();
            c.world = std::make_unique<engine::World>(config);
            c.world->GetLogger().SetConsoleLevel(engine::LogType::Warning);
        });
    }
    for (auto& client : m_clients) Wait(*client);
}

LockstepRunner::~LockstepRunner() {
    for (auto& client : m_clients) {
        Client& c = *client;
        Post(c, [&c] { c.world.reset(); });
        {
            std::lock_guard lock(c.mutex);
            c.quit = true;
        }
        c.wake.notify_one();
    }
    for (auto& client : m_clients) client->thread.join();
}

void LockstepRunner::Loop(Client& client) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(client.mutex);
            client.wake.wait(lock, [&] { return !client.tasks.empty() || client.quit; });
            if (client.tasks.empty()) return;
            task = std::move(client.tasks.front());
            client.tasks.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "Exception on a client thread: " << e.what();
        }
        {
            std::lock_guard lock(client.mutex);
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
    client.done.wait(lock, [&] { return client.pending == 0; });
}

void LockstepRunner::Run(int client, const std::function<void(engine::World&)>& fn) {
    Client& c = *m_clients.at(static_cast<size_t>(client));
    Post(c, [&c, &fn] { fn(*c.world); });
    Wait(c);
}

void LockstepRunner::RunAll(const std::function<void(int, engine::World&)>& fn) {
    for (size_t i = 0; i < m_clients.size(); ++i) {
        Client& c = *m_clients[i];
        const int index = static_cast<int>(i);
        Post(c, [&c, &fn, index] { fn(index, *c.world); });
    }
    for (auto& client : m_clients) Wait(*client);
}

void LockstepRunner::StepFrames(int frames, float dt) {
    for (int f = 0; f < frames; ++f) {
        for (auto& client : m_clients) {
            Client& c = *client;
            Post(c, [&c, dt] { c.world->Step(dt); });
        }
        for (auto& client : m_clients) Wait(*client);
    }
}

}  // namespace torvex::test
