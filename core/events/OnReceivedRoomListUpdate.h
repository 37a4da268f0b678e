#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The room list was updated.
class OnReceivedRoomListUpdate : public CustomEvent {
public:
    static std::unique_ptr<OnReceivedRoomListUpdate> Create() {
        return EventPool<OnReceivedRoomListUpdate>::Create();
    }
};
