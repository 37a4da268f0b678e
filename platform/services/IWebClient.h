#pragma once
// Web GET requests.
//
// Contract:
// - Get never answers inside the call: `done` runs once, on the calling world's main thread in a
//   later frame, with the answer's HTTP status and body and an empty error; or, when no answer came
//   (a refused URL, no connection, a time-out, an answer too large), with status 0, an empty body
//   and a non-empty error text.
// - Answers still due when the client or the world ends are dropped.
// - Only "http://host[:port]/..." URLs are accepted (see WebUrl); the URL is sent as given, so its
//   query must already be encoded.
// - Get is called on the main thread.
#include <cstdint>
#include <functional>
#include <string>

namespace platform::services {

class IWebClient {
public:
    using Done = std::function<void(int32_t status, const std::string& body, const std::string& error)>;

    virtual ~IWebClient() = default;

    virtual void Get(std::string url, Done done) = 0;
};

}  // namespace platform::services
