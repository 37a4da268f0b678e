#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The title news arrived.
class EventNewsResult : public CustomEvent {
public:
    static std::unique_ptr<EventNewsResult> Create() {
        return EventPool<EventNewsResult>::Create();
    }
};
