#pragma once
#include <cstdint>

#include "core/PooledEvent.h"

// Joining a room failed with the service's error code. The code is a field that handlers read
// directly, so this message writes its own Init.
class EventMainMenuOnRealtimeJoinRoomFailed : public PooledEvent<EventMainMenuOnRealtimeJoinRoomFailed, int32_t> {
public:
    void Init(int32_t errorCode) { ErrorCode = errorCode; }

    int32_t ErrorCode = 0;
};
