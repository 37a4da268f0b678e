#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The ping is back within its limit. Carries nothing.
class EventPingStopWarn : public CustomEvent {
public:
    static std::unique_ptr<EventPingStopWarn> Create() {
        auto message = EventPool<EventPingStopWarn>::Create();
        return message;
    }
};
