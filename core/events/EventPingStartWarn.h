#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The ping went above its limit. Carries nothing.
class EventPingStartWarn : public CustomEvent {
public:
    static std::unique_ptr<EventPingStartWarn> Create() {
        auto message = EventPool<EventPingStartWarn>::Create();
        return message;
    }
};
