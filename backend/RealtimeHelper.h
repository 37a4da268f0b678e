#pragma once
// Publishes the local player's backend data as room player properties. For now only the flag that
// says a full publication is due: the local cache sets it whenever the published data changed.
#include "platform/engine/WorldLocal.h"

namespace PlayerService::Realtime {

class RealtimeHelper {
public:
    // The local player's backend data changed since the last full publication; true at start so
    // the first publication of a run is a full one.
    static bool& IsDirty() { return engine::WorldLocal<State>::Get().IsDirty; }

private:
    struct State {
        bool IsDirty = true;
    };
};

}  // namespace PlayerService::Realtime
