/*
 * Carries GET requests from the main thread to one worker thread and brings the answers back. Get
 * stores the callback under a fresh id, queues a job and wakes the worker, which runs the request
 * through the HTTP module and posts the outcome to the requesting world's queue. The posted task
 * then finds the callback by its id and runs it. The threads share the Worker state under its
 * mutex, while jobs carry only weak references to the callbacks, so an answer that arrives after
 * the client is gone does nothing.
 */
#include "platform/services/HttpWebClient.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/World.h"
#include "platform/services/WebUrl.h"

#include "platform/services/HttpTransport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#ifndef TORVEX_HTTP_MODULE
#define TORVEX_HTTP_MODULE "libtorvex_http.so"
#endif

namespace platform::services {

struct HttpWebClient::Callbacks {
    std::unordered_map<uint64_t, Done> byId;
    bool moduleErrorLogged = false;

    // Main thread: runs and forgets the request's callback.
    static void Answer(const std::weak_ptr<Callbacks>& callbacks, uint64_t id, int32_t status, const std::string& body,
                       const std::string& error) {
        // The shared reference keeps the map alive to the end of this function, even when the
        // callback destroys the client.
        const std::shared_ptr<Callbacks> live = callbacks.lock();
        if (!live) return;
        const auto it = live->byId.find(id);
        if (it == live->byId.end()) return;
        // Moved out and erased before the call, so the callback may start another Get, which
        // inserts into this same map, and no id is answered twice.
        const Done done = std::move(it->second);
        live->byId.erase(it);
        if (done) done(status, body, error);  // last: it may destroy the client
    }

    // Main thread: a missing module fails every request alike; it is named in the log once.
    static void LogModuleError(const std::weak_ptr<Callbacks>& callbacks, const std::string& error) {
        const std::shared_ptr<Callbacks> live = callbacks.lock();
        if (!live || live->moduleErrorLogged) return;
        live->moduleErrorLogged = true;
        engine::LogError("Web GET: " + error);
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
    // Not owned: it points at the worker's local session and is cleared before that session is
    // destroyed.
    IHttpSession* active = nullptr;  // guarded by mutex: the request in flight, for cancelling
};

namespace {

struct Answer {
    int32_t status = 0;
    std::string body;
    std::string error;
    bool moduleMissing = false;
};

// Beside the executable first (an installed game), then where the build put it.
std::vector<std::filesystem::path> ModuleCandidates() {
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // filename() strips any directory from the build's path: for an executable /opt/game/app, the
    // default gives /opt/game/libtorvex_http.so. When the link cannot be read, only the build's
    // path is tried.
    if (!ec) candidates.push_back(self.parent_path() / std::filesystem::path(TORVEX_HTTP_MODULE).filename());
    candidates.emplace_back(TORVEX_HTTP_MODULE);
    return candidates;
}

// Worker thread: the HTTP module, loaded on the first request. It stays loaded for the rest of
// the process (the TLS stack does not unload cleanly); a second client finds it loaded already.
IHttpModule* LoadModule(std::string* error) {
    std::string reasons;
    for (const std::filesystem::path& candidate : ModuleCandidates()) {
        // RTLD_NOW resolves the library's functions here, so one with missing symbols fails at
        // loading and not in the middle of a request. RTLD_LOCAL keeps its symbols from satisfying
        // those of libraries loaded later.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* reason = ::dlerror();
            reasons += std::string(reasons.empty() ? "" : "; ") + (reason ? reason : candidate.string());
            continue;
        }
        const auto entry = reinterpret_cast<HttpModuleEntry>(::dlsym(handle, kHttpModuleEntry));
        if (entry) {
            // An entry point that returns null counts as a failure too, and the next candidate is
            // tried.
            if (IHttpModule* module = entry()) return module;
        }
        reasons += std::string(reasons.empty() ? "" : "; ") + candidate.string() + " has no " + kHttpModuleEntry;
    }
    *error = "the HTTP module could not be loaded (" + reasons + ")";
    return nullptr;
}

}  // namespace

HttpWebClient::HttpWebClient(HttpWebClientSettings settings)
    : m_settings(settings), m_worker(std::make_shared<Worker>()), m_callbacks(std::make_shared<Callbacks>()) {}

HttpWebClient::~HttpWebClient() {
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
        m_worker->jobs.clear();
        // Called with the mutex held: the worker needs the same mutex to clear active before its
        // session dies, so the pointer stays valid here.
        if (m_worker->active) m_worker->active->Stop();
    }
    m_worker->wake.notify_all();
    // Must come after the lock is released, because the worker takes the mutex to see stopping.
    // Without any accepted request there is no thread to join.
    if (m_thread.joinable()) m_thread.join();
    m_callbacks.reset();  // answers already posted find no callback
}

void HttpWebClient::EnsureWorker() {
    if (m_thread.joinable()) return;
    // The thread gets its own copy of the settings and a share in Worker, and never touches the
    // client itself.
    m_thread = std::thread([worker = m_worker, settings = m_settings] {
        IHttpModule* module = nullptr;
        std::string moduleError;  // set once loading failed: it is not tried again
        for (;;) {
            Worker::Job job;
            {
                std::unique_lock lock(worker->mutex);
                worker->wake.wait(lock, [&] { return worker->stopping || !worker->jobs.empty(); });
                if (worker->stopping) return;
                job = std::move(worker->jobs.front());
                worker->jobs.pop_front();
            }

            // A failed load always leaves a non-empty error, which is what keeps later jobs from
            // trying again.
            if (!module && moduleError.empty()) module = LoadModule(&moduleError);
            Answer answer;
            if (!module) {
                answer = {0, {}, "request to " + job.url.Origin() + " failed: " + moduleError, true};
            } else {
                const std::unique_ptr<IHttpSession> session = module->Open(
                    job.url.host, job.url.port, settings.connectTimeoutSeconds, settings.readTimeoutSeconds);
                {
                    std::lock_guard lock(worker->mutex);
                    // A stop that came during loading or opening found active null and could
                    // cancel nothing, so it is caught here before the request starts.
                    if (worker->stopping) return;
                    worker->active = session.get();
                }
                HttpAnswer reply = session->Get(job.url.target, settings.maxBodyBytes);
                bool stopping;
                {
                    std::lock_guard lock(worker->mutex);
                    worker->active = nullptr;
                    // Read under the same lock that clears active: from here on the destructor can
                    // no longer reach the session.
                    stopping = worker->stopping;
                }
                if (stopping) return;

                if (reply.tooLarge) {
                    answer = {0, {}, "the answer is larger than " + std::to_string(settings.maxBodyBytes) + " bytes"};
                } else if (reply.status == 0) {
                    // Status 0 means no answer came. Any other status, a 404 as well, is passed on
                    // with its body and an empty error.
                    answer = {0, {}, "request to " + job.url.Origin() + " failed: " + reply.error};
                } else {
                    answer = {reply.status, std::move(reply.body), {}};
                }
            }
            // The callback is looked up on the main thread, so it never leaves it.
            if (auto queue = job.queue.lock()) {
                queue->Post([callbacks = std::move(job.callbacks), id = job.id, answer = std::move(answer)] {
                    if (answer.moduleMissing) Callbacks::LogModuleError(callbacks, answer.error);
                    Callbacks::Answer(callbacks, id, answer.status, answer.body, answer.error);
                });
            }
        }
    });
}

void HttpWebClient::Get(std::string url, Done done) {
    // Comes before anything is stored, so a throw leaves no callback behind.
    engine::World* world = &engine::World::Require("main-thread queue for a web request's answer");
    const uint64_t id = m_nextId++;
    m_callbacks->byId.emplace(id, std::move(done));

    std::string reason;
    std::optional<WebUrl> parsed = WebUrl::Parse(url, &reason);
    if (!parsed) {
        // Ends at the first '?' or '#', or after 200 characters: with a '?' at index 30, 30
        // characters are shown; with neither mark, find_first_of returns npos and 200 is the
        // smaller.
        std::string shown = url.substr(0, std::min(url.find_first_of("?#"), size_t(200)));
        for (char& c : shown) {
            // Control and non-ASCII bytes are replaced, so the logged URL stays on one printable
            // line.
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
