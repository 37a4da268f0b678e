// The HTTP module: cpp-httplib behind IHttpSession. Built as its own shared object so that only a
// process that makes a web request loads the library and the TLS stack it links.
#include "platform/services/HttpTransport.h"

#include <httplib.h>

namespace {

using platform::services::HttpAnswer;

class Session final : public platform::services::IHttpSession {
public:
    Session(const std::string& host, int32_t port, int32_t connectTimeoutSeconds, int32_t readTimeoutSeconds)
        : m_client(host, port) {
        m_client.set_connection_timeout(connectTimeoutSeconds, 0);
        m_client.set_read_timeout(readTimeoutSeconds, 0);
        m_client.set_url_encode(false);  // the caller's encoding is sent as it is
    }

    HttpAnswer Get(const std::string& target, size_t maxBodyBytes) override {
        HttpAnswer answer;
        const httplib::Result result = m_client.Get(target, [&](const char* data, size_t length) {
            if (answer.body.size() + length > maxBodyBytes) {
                answer.tooLarge = true;
                return false;
            }
            answer.body.append(data, length);
            return true;
        });
        if (answer.tooLarge) return answer;
        if (!result) {
            answer.body.clear();
            answer.error = httplib::to_string(result.error());
            return answer;
        }
        answer.status = result->status;
        return answer;
    }

    void Stop() override { m_client.stop(); }

private:
    httplib::Client m_client;
};

class Module final : public platform::services::IHttpModule {
public:
    std::unique_ptr<platform::services::IHttpSession> Open(const std::string& host, int32_t port,
                                                           int32_t connectTimeoutSeconds,
                                                           int32_t readTimeoutSeconds) override {
        return std::make_unique<Session>(host, port, connectTimeoutSeconds, readTimeoutSeconds);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) platform::services::IHttpModule* TorvexHttpModule() {
    static Module module;  // stateless: one per loaded module
    return &module;
}
