#pragma once
// What the HTTP module gives the web client: plain GET requests on a connection to one host. The
// module holds the HTTP library (and the TLS stack it is built with), so a process loads them only
// when it makes its first request; the web client loads it on its worker thread. Nothing here
// knows a world: the module is loaded beside the engine and shares none of its state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::services {

struct HttpAnswer {
    int32_t status = 0;     // 0 when there was no answer
    std::string body;
    std::string error;      // the library's reason when there was no answer
    bool tooLarge = false;  // the body passed maxBodyBytes; it was cut off there
};

class IHttpSession {
public:
    virtual ~IHttpSession() = default;
    // One GET of the target ("/path?query", sent as it is: no encoding is added).
    virtual HttpAnswer Get(const std::string& target, size_t maxBodyBytes) = 0;
    // From another thread: ends a Get under way as soon as the library can.
    virtual void Stop() = 0;
};

class IHttpModule {
public:
    virtual ~IHttpModule() = default;
    virtual std::unique_ptr<IHttpSession> Open(const std::string& host, int32_t port, int32_t connectTimeoutSeconds,
                                               int32_t readTimeoutSeconds) = 0;
};

// The module's one entry point, looked up by this name.
inline constexpr const char* kHttpModuleEntry = "TorvexHttpModule";
using HttpModuleEntry = IHttpModule* (*)();

}  // namespace platform::services
