#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// Creating a room failed with the service's error code.
class EventMainMenuOnRealtimeCreateRoomFailed : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnRealtimeCreateRoomFailed> Create(int32_t errorCode) {
        auto message = EventPool<EventMainMenuOnRealtimeCreateRoomFailed>::Create();
        message->m_errorCode = errorCode;
        return message;
    }

    int32_t ErrorCode() const { return m_errorCode; }

private:
    int32_t m_errorCode = 0;
};
