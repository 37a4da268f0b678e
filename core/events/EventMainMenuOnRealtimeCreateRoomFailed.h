#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// Creating a room failed with the service's error code.
class EventMainMenuOnRealtimeCreateRoomFailed : public PayloadEvent<EventMainMenuOnRealtimeCreateRoomFailed, int32_t> {
public:
    int32_t ErrorCode() const { return Field<0>(); }
};
