#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The connection attempts reached their limit.
class EventConnectionAttemptReach : public CustomEvent {
public:
    static std::unique_ptr<EventConnectionAttemptReach> Create() {
        return EventPool<EventConnectionAttemptReach>::Create();
    }
};
