#include "platform/services/HttpWebClient.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/World.h"
#include "platform/services/WebUrl.h"

#include <httplib.h>

#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace platform::services {

struct HttpWebClient::Callbacks {
    std::unordered_map<uint64_t, Done> byId;

    // Main thread: runs and forgets the request's callback.
    static void Answer(const std::weak_ptr<Callbacks>& callbacks, uint64_t id, int32_t status, const std::string& body,
                       const std::string& error) {
        const std::shared_ptr<Callbacks> live = callbacks.lock();
        if (!live) return;
        const auto it = live->byId.find(id);
        if (it == live->byId.end()) return;
        const Done done = std::move(it->second);
        live->byId.erase(it);
        if (done) done(status, body, error);  // last: it may destroy the client
    }
};

struct HttpWebClient::Worker {
    struct Job {
        uint64_t id;
        WebUrl url;
        std::weak_ptr<engine::MainThreadQueue> queue;
        std::weak_ptr<Callbacks> callbacks;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;        // guarded by mutex
    bool stopping = false;       // guarded by mutex
    httplib::Client* active = nullptr;  // guarded by mutex: the request in flight, for cancelling
};

namespace {

struct Answer {
    int32_t status = 0;
    std::string body;
    std::string error;
};

}  // namespace

HttpWebClient::HttpWebClient(HttpWebClientSettings settings)
    : m_settings(settings), m_worker(std::make_shared<Worker>()), m_callbacks(std::make_shared<Callbacks>()) {}

HttpWebClient::~HttpWebClient() {
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
        m_worker->jobs.clear();
        if (m_worker->active) m_worker->active->stop();
    }
    m_worker->wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    m_callbacks.reset();  // answers already posted find no callback
}

void HttpWebClient::EnsureWorker() {
    if (m_thread.joinable()) return;
    m_thread = std::thread([worker = m_worker, settings = m_settings] {
        for (;;) {
            Worker::Job job;
            {
                std::unique_lock lock(worker->mutex);
                worker->wake.wait(lock, [&] { return worker->stopping || !worker->jobs.empty(); });
                if (worker->stopping) return;
                job = std::move(worker->jobs.front());
                worker->jobs.pop_front();
            }

            httplib::Client client(job.url.host, job.url.port);
            client.set_connection_timeout(settings.connectTimeoutSeconds, 0);
            client.set_read_timeout(settings.readTimeoutSeconds, 0);
            client.set_url_encode(false);  // the caller's encoding is sent as it is
            {
                std::lock_guard lock(worker->mutex);
                if (worker->stopping) return;
                worker->active = &client;
            }

            Answer answer;
            bool tooLarge = false;
            const httplib::Result result = client.Get(job.url.target, [&](const char* data, size_t length) {
                if (answer.body.size() + length > settings.maxBodyBytes) {
                    tooLarge = true;
                    return false;
                }
                answer.body.append(data, length);
                return true;
            });

            bool stopping;
            {
                std::lock_guard lock(worker->mutex);
                worker->active = nullptr;
                stopping = worker->stopping;
            }
            if (stopping) return;

            if (tooLarge) {
                answer = {0, {}, "the answer is larger than " + std::to_string(settings.maxBodyBytes) + " bytes"};
            } else if (!result) {
                answer = {0, {}, "request to " + job.url.Origin() + " failed: " + httplib::to_string(result.error())};
            } else {
                answer.status = result->status;
            }
            // The callback is looked up on the main thread, so it never leaves it.
            if (auto queue = job.queue.lock()) {
                queue->Post([callbacks = std::move(job.callbacks), id = job.id, answer = std::move(answer)] {
                    Callbacks::Answer(callbacks, id, answer.status, answer.body, answer.error);
                });
            }
        }
    });
}

void HttpWebClient::Get(std::string url, Done done) {
    engine::World* world = &engine::World::Require("main-thread queue for a web request's answer");
    const uint64_t id = m_nextId++;
    m_callbacks->byId.emplace(id, std::move(done));

    std::string reason;
    std::optional<WebUrl> parsed = WebUrl::Parse(url, &reason);
    if (!parsed) {
        std::string shown = url.substr(0, std::min(url.find_first_of("?#"), size_t(200)));
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
        }
        engine::LogError("Web GET refused (" + reason + "): " + shown);
        // Answered like any other request: in a later frame, on the main thread.
        world->Queue()->Post([callbacks = std::weak_ptr<Callbacks>(m_callbacks), id, reason] {
            Callbacks::Answer(callbacks, id, 0, std::string(), "refused URL: " + reason);
        });
        return;
    }

    EnsureWorker();
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->jobs.push_back({id, std::move(*parsed), world->Queue(), m_callbacks});
    }
    m_worker->wake.notify_one();
}

}  // namespace platform::services
