#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// Joining a room failed with the service's error code.
class EventMainMenuOnRealtimeJoinRoomFailed : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnRealtimeJoinRoomFailed> Create(int32_t errorCode) {
        auto message = EventPool<EventMainMenuOnRealtimeJoinRoomFailed>::Create();
        message->ErrorCode = errorCode;
        return message;
    }

    int32_t ErrorCode = 0;
};
