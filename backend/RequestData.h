#pragma once
// The record that travels with a gateway request: the backend id the request concerns and the
// caller's two callbacks. It is copied into the request when it is sent, so each answer reaches
// the callbacks given with its own request. Either callback may be absent; an absent one is skipped.
#include <functional>
#include <string>
#include <utility>

namespace PlayerService::Data {

template <class T>
using Callback = std::function<void(const T&)>;
using ErrorTextCallback = std::function<void(const std::string&)>;

template <class T>
struct RequestData {
    std::string Id;
    std::function<void(const T&)> ResultCallback;
    std::function<void(const std::string&)> ErrorCallback;

    void RaiseResult(const T& value) const {
        if (ResultCallback) ResultCallback(value);
    }
    void RaiseError(const std::string& errorText) const {
        if (ErrorCallback) ErrorCallback(errorText);
    }
};

}  // namespace PlayerService::Data
