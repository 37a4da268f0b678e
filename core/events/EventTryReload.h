#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The local first-person view started a reload. Carries nothing.
class EventTryReload : public CustomEvent {
public:
    static std::unique_ptr<EventTryReload> Create() {
        auto message = EventPool<EventTryReload>::Create();
        return message;
    }
};
