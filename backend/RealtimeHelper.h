#pragma once
// Publishes the local player's backend data as room player properties. For now only the flag that
// says a full publication is due: the local cache sets it whenever the published data changed.
namespace PlayerService::Realtime {

class RealtimeHelper {
public:
    // The local player's backend data changed since the last full publication; true at start so
    // the first publication of a run is a full one.
    static inline thread_local bool IsDirty = true;
};

}  // namespace PlayerService::Realtime
