#pragma once
// The web client on cpp-httplib. Requests run one at a time, in call order, on one worker thread
// that the client starts on first use; the worker loads the HTTP module (see HttpTransport.h) with
// its first request, so a game that sends nothing never loads the library or its TLS stack. Each
// answer is posted to the main-thread queue of the world that made the request and its callback
// runs there. Destroying the client cancels the request in flight, drops the waiting ones and joins
// the worker (waiting at most the time-outs for a request that was just starting); their callbacks
// never run.
//
// The client logs a refused URL (without its query, which may carry private data), a module that
// cannot be loaded (once: every request then fails with that reason) and nothing about failed
// requests: their callers get the error text. A request made where no world runs throws
// std::logic_error.
#include "platform/services/IWebClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>

namespace platform::services {

struct HttpWebClientSettings {
    int32_t connectTimeoutSeconds = 5;
    int32_t readTimeoutSeconds = 10;
    size_t maxBodyBytes = size_t(1) << 20;  // a longer answer is an error
};

class HttpWebClient final : public IWebClient {
public:
    explicit HttpWebClient(HttpWebClientSettings settings = {});
    ~HttpWebClient() override;
    HttpWebClient(const HttpWebClient&) = delete;
    HttpWebClient& operator=(const HttpWebClient&) = delete;

    void Get(std::string url, Done done) override;

private:
    struct Worker;    // the state the worker thread shares, behind a mutex
    struct Callbacks;  // main thread only: the callbacks of requests under way, by request id

    void EnsureWorker();

    HttpWebClientSettings m_settings;
    std::shared_ptr<Worker> m_worker;
    std::shared_ptr<Callbacks> m_callbacks;
    std::thread m_thread;
    uint64_t m_nextId = 1;
};

}  // namespace platform::services
