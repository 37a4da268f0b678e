#pragma once
// Remote configuration of the hosted analytics service: typed defaults, fetch, activate, reads.
//
// Contract:
// - Reads see the activated values; a key without an activated value reads its default, and a key
//   with neither reads false / 0 / 0.0 / "". A value of another type is converted where that is
//   exact (a whole double as a long, a number as text, "true" or "false" as a boolean, ...); one
//   that cannot be converted throws RemoteConfigReadError naming the key, so a caller reading
//   several values stops at the bad one.
// - Fetch never answers inside the call: `done` runs once, on the world's main thread in a later
//   frame, after LastFetchStatus() (and the failure reason) describe that fetch. A fetch may also
//   never answer. Fetched values change no read until Activate().
// - Before any fetch has answered, LastFetchStatus() is Pending and the reason None.
// - Main thread only.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::services {

using ConfigValue = std::variant<bool, int64_t, double, std::string>;

// A served value that cannot be read as the type asked for.
class RemoteConfigReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FetchStatus : int32_t { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : int32_t { None = 0, Error = 1, Throttled = 2 };

inline const char* ToString(FetchStatus status) {
    switch (status) {
        case FetchStatus::Success: return "Success";
        case FetchStatus::Failure: return "Failure";
        case FetchStatus::Pending: return "Pending";
    }
    return "Unknown";
}

inline const char* ToString(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::None: return "None";
        case FetchFailureReason::Error: return "Error";
        case FetchFailureReason::Throttled: return "Throttled";
    }
    return "Unknown";
}

class IRemoteConfig {
public:
    using FetchDone = std::function<void()>;

    virtual ~IRemoteConfig() = default;

    // Replaces every earlier default; a key listed twice keeps its later value.
    virtual void SetDefaults(std::vector<std::pair<std::string, ConfigValue>> defaults) = 0;
    virtual void Fetch(FetchDone done) = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
    // None unless the last answered fetch failed.
    virtual FetchFailureReason LastFetchFailureReason() const = 0;
    // Makes the values of the last successful fetch the ones reads see. False when there was
    // nothing new to activate.
    virtual bool Activate() = 0;

    virtual bool GetBoolean(std::string_view key) const = 0;
    virtual int64_t GetLong(std::string_view key) const = 0;
    virtual double GetDouble(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key) const = 0;
};

}  // namespace platform::services
