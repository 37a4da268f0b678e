#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The launch sequence has the local player's data and the server time.
class EventGameReadyToStart : public CustomEvent {
public:
    static std::unique_ptr<EventGameReadyToStart> Create() {
        return EventPool<EventGameReadyToStart>::Create();
    }
};
